// The files that a configuration or a script names, found by the DOS name
// rules of the program: a relative name from the folder of the file that
// names it, letters in either case, "\" between folders, a drive letter
// through BRINDSET_DRIVE_X. A file counts as there as the program's file
// search sees it: a regular file that is not hidden.
#pragma once

#include <sys/types.h>

#include <compare>
#include <string>
#include <string_view>

#include "platform/dos_files/dos_path.h"

// What a file is on the Linux side, to know it again under another name.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

struct FileRef {
  enum class State {
    Found,          // `path` is the file
    Missing,        // its folder is there, the file is not
    FolderMissing,  // a folder on its way is not there
    DriveNotSet,    // its drive letter has no folder: `variable` is not set
  };
  State state = State::Missing;
  std::string path;
  std::string variable;
  FileId id;
};

// Where to look for the names that a file holds.
struct Surroundings {
  std::string folder = ".";  // the Linux folder of the file that names them
  dospath::EnvLookup env;
};

FileRef FindNamedFile(std::string_view dosName, const Surroundings& where);
// Whether the drive's variable names a folder at all (an empty value does
// not); `variable` is its name.
bool DriveIsSet(char drive, const dospath::EnvLookup& env, std::string& variable);

// A path as it is shown: without a leading "./".
std::string ShownPath(const std::string& path);
// The file's identity; false when it cannot be looked at.
bool IdOf(const std::string& path, FileId& id);
