// A file named on the command line: found by the DOS name rules from the
// working folder, and taken as a configuration or a script.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/file_reading.h"
#include "text/cp437.h"

struct CheckOptions {
  FileReading& files;
  Charset charset = Charset::Ascii;
  bool quiet = false;   // --check prints only what counts as an error, and no summary
  bool strict = false;  // --check counts a warning as an error in its status
};

// Where the modes write: one line at a time, its line end included.
using LineSink = std::function<void(std::string_view)>;

enum class FileKind { Config, Script };

// The file, or why there is none.
FoundFile LocateNamedFile(FileReading& files, const std::string& name, std::string& why);
// ".CNF" is a configuration and ".DAT" a script, in either case; any other
// name is a script when it is empty or begins with a marker.
FileKind KindOfFile(FileReading& files, const FoundFile& file);
// Whether a name ends in the extension (".CNF"), in either case.
bool HasExtension(std::string_view name, std::string_view extension);
