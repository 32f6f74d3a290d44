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

inline constexpr const char* kVersion = "1.1b";

CommandLine ParseCommandLine(int argc, char** argv);
