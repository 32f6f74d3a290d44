// The program's command line: an optional configuration file name, the two
// file modes --check and --show, or --help / --version. A bare "--" ends
// the options: the word after it is a name, whatever it looks like.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_files/dos_path.h"

enum class Mode {
  Program,  // the menu on the terminal
  Check,    // --check [FILE...]
  Show,     // --show FILE
};

struct CommandLine {
  bool exitNow = false;  // print `output` and end with `status`
  int status = 0;
  std::string output;
  bool hasConfigName = false;
  std::string configName;
  Mode mode = Mode::Program;
  std::vector<std::string> files;  // the FILEs of --check and --show
};

// The version is the build's (the project's version in CMakeLists.txt;
// BRINDSET_RELEASE_DATE beside it is its date, which the menu shows).
inline constexpr const char* kVersion = BRINDSET_VERSION;

CommandLine ParseCommandLine(int argc, char** argv);

// What needs no terminal: the text of --help, --version or a refused
// command line, and the two file modes. Everything goes to `out` and
// `err`; a write that fails is reported on `err` and ends with status 1
// (2 in the file modes, whose 1 means that an error was found).
int RunWithoutTerminal(const CommandLine& args, std::FILE* out, std::FILE* err,
                       const dospath::EnvLookup& env);
