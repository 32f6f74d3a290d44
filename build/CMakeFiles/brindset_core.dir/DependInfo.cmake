
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/app/command_line.cpp" "CMakeFiles/brindset_core.dir/src/app/command_line.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/app/command_line.cpp.o.d"
  "/work/main/src/app/commands.cpp" "CMakeFiles/brindset_core.dir/src/app/commands.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/app/commands.cpp.o.d"
  "/work/main/src/app/main_menu.cpp" "CMakeFiles/brindset_core.dir/src/app/main_menu.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/app/main_menu.cpp.o.d"
  "/work/main/src/app/program.cpp" "CMakeFiles/brindset_core.dir/src/app/program.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/app/program.cpp.o.d"
  "/work/main/src/console/line_editor.cpp" "CMakeFiles/brindset_core.dir/src/console/line_editor.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/console/line_editor.cpp.o.d"
  "/work/main/src/console/pause.cpp" "CMakeFiles/brindset_core.dir/src/console/pause.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/console/pause.cpp.o.d"
  "/work/main/src/console/prompts.cpp" "CMakeFiles/brindset_core.dir/src/console/prompts.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/console/prompts.cpp.o.d"
  "/work/main/src/console/screen_driver.cpp" "CMakeFiles/brindset_core.dir/src/console/screen_driver.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/console/screen_driver.cpp.o.d"
  "/work/main/src/platform/linux_files.cpp" "CMakeFiles/brindset_core.dir/src/platform/linux_files.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/platform/linux_files.cpp.o.d"
  "/work/main/src/platform/virtual_console.cpp" "CMakeFiles/brindset_core.dir/src/platform/virtual_console.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/platform/virtual_console.cpp.o.d"
  "/work/main/src/util/text_file.cpp" "CMakeFiles/brindset_core.dir/src/util/text_file.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/util/text_file.cpp.o.d"
  "/work/main/src/util/text_utils.cpp" "CMakeFiles/brindset_core.dir/src/util/text_utils.cpp.o" "gcc" "CMakeFiles/brindset_core.dir/src/util/text_utils.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
