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
  std::string Path() const { return JoinPath(folder, entry); }
};

// The path with every link followed; none when it leads nowhere.
std::optional<std::string> RealPath(const std::string& path);
// Whether a real path lies in the real folder `boundary` (or is it).
bool Inside(const std::string& path, const std::string& boundary);

// The entry a located name acts on: the existing one with its links
// followed, or `newName` in the name's real folder.
RealEntry Resolve(const Location& loc, std::string_view newName);

// True when the name (located at `name`) reaches its file through the
// existing entry `other`, itself or one of its links: deleting `other`
// would take the file away from the name.
bool PassesThrough(const Location& name, const Location& other);

}  // namespace dospath
