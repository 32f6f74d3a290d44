file(REMOVE_RECURSE
  "CMakeFiles/brindset.dir/src/app/main.cpp.o"
  "CMakeFiles/brindset.dir/src/app/main.cpp.o.d"
  "brindset"
  "brindset.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/brindset.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
