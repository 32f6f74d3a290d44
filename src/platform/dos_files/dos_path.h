// DOS names on a Linux file system. A name is taken apart textually: "\"
// and "/" separate its parts, "X:" at its start names the folder that the
// variable BRINDSET_DRIVE_X holds, "." is dropped and ".." takes back the
// part before it (never climbing above a root). Each part is then found in
// its folder as given, in capitals or in small letters, in that order,
// each form by one look at that entry: a folder is never listed to find a
// name. Nothing else is done to a name: no shell, no expansion, no globbing.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace dospath {

using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// "BRINDSET_DRIVE_C" for the letter c or C.
std::string DriveVariable(char letter);

bool HasWildcards(std::string_view name);
// "*" matches any run of characters, "?" exactly one; letters match in
// either case. A pattern ending in ".*" also matches a name without a dot,
// as "*.*" matches every file.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// A name taken apart, before any folder is looked at.
struct DosName {
  char drive = 0;       // the upper-case drive letter, 0 when none
  bool rooted = false;  // the parts start at the root (of the drive)
  std::vector<std::string> folders;
  std::string last;  // empty when the name names a folder, not a file
};
DosName SplitDosName(std::string_view name);

// Every entry of a folder ("." and ".." left out), in byte order; empty when
// the folder cannot be listed.
std::vector<std::string> FolderEntries(const std::string& folder);
// The same for the folder open as `folderFd`: only the entries whose names
// begin with `prefix`, when one is given (no string is made for the rest).
std::vector<std::string> FolderEntriesAt(int folderFd, std::string_view prefix = {});

// What the lookup of an entry saw of it (its lstat), so that the service
// that made the lookup need not ask again: known whenever the entry
// was found.
struct EntrySeen {
  bool known = false;
  struct stat st {};
  bool IsLink() const { return known && S_ISLNK(st.st_mode); }
};

// The entry of `folder` that `part` names: the name as given when it
// exists, otherwise the name in capitals, otherwise in small letters (a to
// z only). A name in any other mixture of cases is not found.
std::optional<std::string> FindEntry(const std::string& folder, std::string_view part,
                                     EntrySeen* seen = nullptr);
// The same rule with another look at each form: `found` is true when the
// form is there, false with errno ENOENT when it is not (any other errno
// ends the search, nothing found).
std::optional<std::string> FindForm(std::string_view part,
                                    const std::function<bool(const std::string&)>& found);
// Whether the file name `other` names an entry of the folder that `name`
// names its entry in: the same drive and the same parts before the last,
// and a last part that names one file (no wildcards).
bool SameFolder(std::string_view name, std::string_view other);
std::string JoinPath(const std::string& folder, std::string_view entry);

// Where a name leads on the Linux side.
struct Location {
  DosCode code;                         // 0, or the DOS code why the name names no file
  std::string start;                    // the folder the name starts from: a drive's, "." or "/"
  std::string folder;                   // the Linux path of the folder, each part found
  std::string part;                     // the last part as given (a pattern for a search)
  std::optional<std::string> existing;  // the entry matching `part` (not for patterns)
  EntrySeen seen;                       // what the lookup saw of `existing`

  // The entry's path: the existing one, or the part as given for a new file.
  std::string Path() const { return JoinPath(folder, existing ? *existing : part); }
  // The name is an entry straight in the folder it starts from, and its
  // lookup saw it as no link: it leads nowhere else, and no link of it can
  // lead out of the folder.
  bool Direct() const { return folder == start && seen.known && !seen.IsLink(); }
};
// A name without a drive or a leading separator starts in `base`.
Location Locate(std::string_view name, const EnvLookup& env, const std::string& base = ".");
// The folder part of a Linux path: "." for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace dospath
