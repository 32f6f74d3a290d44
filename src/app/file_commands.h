// The modes that set a board up without a terminal: --get prints a
// configuration's values by their keys, --set sets them by S's rules, and
// --apply writes a configuration or a script from a JSON document that
// --show --json printed; --dry-run shows the change as a diff of the
// --show text and writes nothing. A file is written through the same
// rewrite as the dialogues' (claim, .BAK, one commit), and never when
// nothing changes.
#pragma once

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "platform/dos_files.h"
#include "platform/file_reading.h"
#include "platform/rewrite_files.h"
#include "text/cp437.h"

struct FileModeServices {
  FileReading& reading;
  DosFiles& files;
  RewriteFiles& rewrites;
  std::FILE* in;  // the document of --apply without a DOCUMENT
  Charset charset;
};

// What a mode prints, and its status.
struct ModeResult {
  int status = 0;
  std::string out;
  std::string err;
};

ModeResult RunGetCommand(const CommandLine& args, FileModeServices& services);
ModeResult RunSetCommand(const CommandLine& args, FileModeServices& services);
ModeResult RunApplyCommand(const CommandLine& args, FileModeServices& services);
ModeResult RunShowJson(const CommandLine& args, FileModeServices& services);
