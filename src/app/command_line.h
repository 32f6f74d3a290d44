// The program's command line: an optional configuration file name, or
// --help / --version.
#pragma once

#include <string>

struct CommandLine {
  bool exitNow = false;  // print `output` and end with `status`
  int status = 0;
  std::string output;
  bool hasConfigName = false;
  std::string configName;
};

// The version is the build's (the project's version in CMakeLists.txt).
inline constexpr const char* kVersion = BRINDSET_VERSION;

CommandLine ParseCommandLine(int argc, char** argv);
