file(REMOVE_RECURSE
  "CMakeFiles/brindset_tests.dir/tests/app/main_menu_test.cpp.o"
  "CMakeFiles/brindset_tests.dir/tests/app/main_menu_test.cpp.o.d"
  "CMakeFiles/brindset_tests.dir/tests/test_support.cpp.o"
  "CMakeFiles/brindset_tests.dir/tests/test_support.cpp.o.d"
  "brindset_tests"
  "brindset_tests.pdb"
  "brindset_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/brindset_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
