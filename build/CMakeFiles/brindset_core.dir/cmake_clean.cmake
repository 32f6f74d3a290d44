file(REMOVE_RECURSE
  "CMakeFiles/brindset_core.dir/src/app/command_line.cpp.o"
  "CMakeFiles/brindset_core.dir/src/app/command_line.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/app/commands.cpp.o"
  "CMakeFiles/brindset_core.dir/src/app/commands.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/app/main_menu.cpp.o"
  "CMakeFiles/brindset_core.dir/src/app/main_menu.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/app/program.cpp.o"
  "CMakeFiles/brindset_core.dir/src/app/program.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/console/line_editor.cpp.o"
  "CMakeFiles/brindset_core.dir/src/console/line_editor.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/console/pause.cpp.o"
  "CMakeFiles/brindset_core.dir/src/console/pause.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/console/prompts.cpp.o"
  "CMakeFiles/brindset_core.dir/src/console/prompts.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/console/screen_driver.cpp.o"
  "CMakeFiles/brindset_core.dir/src/console/screen_driver.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/platform/linux_files.cpp.o"
  "CMakeFiles/brindset_core.dir/src/platform/linux_files.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/platform/virtual_console.cpp.o"
  "CMakeFiles/brindset_core.dir/src/platform/virtual_console.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/util/text_file.cpp.o"
  "CMakeFiles/brindset_core.dir/src/util/text_file.cpp.o.d"
  "CMakeFiles/brindset_core.dir/src/util/text_utils.cpp.o"
  "CMakeFiles/brindset_core.dir/src/util/text_utils.cpp.o.d"
  "libbrindset_core.a"
  "libbrindset_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/brindset_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
