// The program's command line, as GNU tools read theirs: an optional
// configuration file name, the file modes (--check, --show, --get, --set,
// --apply), or -h/--help and -V/--version. Options may stand anywhere before a bare
// "--", after which every word is a name; any other word that begins with
// '-' (the dash alone excepted) is refused, and so is a second
// configuration name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_reading.h"
#include "platform/rewrite_files.h"

enum class Mode {
  Program,  // the menu on the terminal
  Check,    // --check [FILE...]
  Show,     // --show [--json] FILE
  Get,      // --get FILE [KEY...]
  Set,      // --set [--dry-run] [--create] FILE KEY=VALUE...
  Apply,    // --apply [--dry-run] [--create] FILE [DOCUMENT]
};

struct CommandLine {
  bool exitNow = false;  // print `output` and end with `status`
  int status = 0;
  std::string output;
  bool hasConfigName = false;
  std::string configName;
  Mode mode = Mode::Program;
  std::vector<std::string> files;  // the FILEs of --check and --show
  bool quiet = false;              // --check -q: only the errors, no summary
  bool strict = false;             // --check --strict: a warning fails the run
  bool json = false;               // --show --json: the file as one JSON document
  bool dryRun = false;             // --set, --apply: the change as a diff, nothing written
  bool create = false;             // --set, --apply: a missing file is made from the defaults
};

// The version is the build's (the project's version in CMakeLists.txt;
// BRINDSET_RELEASE_DATE beside it is its date, which the menu shows).
inline constexpr const char* kVersion = BRINDSET_VERSION;

CommandLine ParseCommandLine(int argc, char** argv);

// What needs no terminal: the text of --help, --version or a refused
// command line, and the file modes. Everything goes to `out` and `err`; a
// write that fails is reported on `err` and ends with status 1 (2 in the
// file modes, whose 1 means that an error was found). The modes that
// write (--set, --apply) work through `dosFiles` and `rewrites` and read a
// document from `in`; without them they cannot run.
int RunWithoutTerminal(const CommandLine& args, std::FILE* out, std::FILE* err, FileReading& files,
                       DosFiles* dosFiles = nullptr, RewriteFiles* rewrites = nullptr,
                       std::FILE* in = nullptr);
