// The files that a configuration or a script names, found by the DOS name
// rules of the program through the read-only file services: a relative
// name from the folder of the file that names it, letters in either case,
// "\" between folders, a drive letter through BRINDSET_DRIVE_X. A file
// counts as there as the program's file search sees it: a regular file
// that is not hidden. Nothing outside the board's folders is opened.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_reading.h"

// Where to look for the names that a file holds.
struct Surroundings {
  FileReading& files;
  std::string folder = ".";    // the folder of the file that names them
  std::string boundary = ".";  // the folder that a name without a drive may not leave
};

FoundFile FindNamedFile(std::string_view dosName, const Surroundings& where);
// The surroundings of a file that was found: its own folder, and the
// boundary of the name that found it.
Surroundings AroundFile(FileReading& files, const std::string& path, const std::string& boundary);

// A path as it is shown: without a leading "./".
std::string ShownPath(const std::string& path);
