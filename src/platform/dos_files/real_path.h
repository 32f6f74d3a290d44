// Where a located DOS name really leads once its symbolic links are
// followed, and whether it may go there: a name that passes through a link
// must stay inside the folder it starts from (the drive's folder, the
// working folder, or the root for a name that starts at the root). A name
// without links goes wherever its parts lead, ".." included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files/dos_path.h"

namespace dospath {

struct RealEntry {
  DosCode code;        // 0, or 5 for a link that leads out or nowhere
  std::string folder;  // the real folder that holds the entry
  std::string entry;   // its name there: a link's target, or the name to create
  bool exists = false;
  EntrySeen seen;  // what the lookup saw of an existing entry that is no link
  std::string Path() const { return JoinPath(folder, entry); }
};

// The real paths of the folders that one service call has asked for, so
// that the call asks the system once for each (the working folder above
// all). Kept for one call only: between two calls a folder may move.
class RealFolders {
 public:
  std::optional<std::string> Of(const std::string& path);

 private:
  std::string path_;
  std::optional<std::string> real_;
  bool known_ = false;
};

// The path with every link followed; none when it leads nowhere.
std::optional<std::string> RealPath(const std::string& path);
// Whether a real path lies in the real folder `boundary` (or is it).
bool Inside(const std::string& path, const std::string& boundary);

// The entry a located name acts on: the existing one with its links
// followed, or `newName` in the name's real folder.
RealEntry Resolve(const Location& loc, std::string_view newName, RealFolders& folders);
RealEntry Resolve(const Location& loc, std::string_view newName);
// What an existing entry is with its links followed: what its lookup saw,
// or else its stat. False when it cannot be looked at.
bool StatFollowed(const RealEntry& file, struct stat& st);

// True when the name (located at `name`) reaches its file through the
// existing entry `other`, itself or one of its links: deleting `other`
// would take the file away from the name.
bool PassesThrough(const Location& name, const Location& other);

}  // namespace dospath
