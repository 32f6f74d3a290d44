// A file named on the command line: found by the DOS name rules from the
// working folder, and taken as a configuration or a script.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "check/visible_text.h"
#include "platform/dos_files/dos_path.h"

struct CheckOptions {
  dospath::EnvLookup env;
  Charset charset = Charset::Ascii;
};

// Where the modes write: one line at a time, its line end included.
using LineSink = std::function<void(std::string_view)>;

enum class FileKind { Config, Script };

// The Linux path of the file, or why there is none.
bool LocateNamedFile(const std::string& name, const dospath::EnvLookup& env, std::string& path,
                     std::string& why);
// ".CNF" is a configuration and ".DAT" a script, in either case; any other
// name is a script when it is empty or begins with a marker.
FileKind KindOfFile(const std::string& path);
