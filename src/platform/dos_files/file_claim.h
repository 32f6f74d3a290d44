// The claim on a base name that is being rewritten, and the program's
// hidden files beside it. The claim is a hidden file of its own, locked
// with an advisory lock that the kernel drops when the process ends,
// however it ends; it is opened for reading only and never written, so
// that whatever stands at its name (a link to some other file included)
// is never changed. It covers the base name, so that the configuration
// and the script of one name, which share one backup, are rewritten by one
// process at a time.
//
// The hidden files (a new version, a backup waiting for its name) carry a
// random part in their names: they are created new and exclusively, so
// that no other process can take or predict them. A hidden file whose
// base name no process claims is a leftover of a killed process; a sweep
// removes its name and never opens it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace fileclaim {

enum class Kind { NewVersion, Backup };

// The base name that a file's rewrite claims: its name without the
// extension, in upper case as DOS stores it.
std::string BaseOfFile(std::string_view entry);
// The claim file of a base name.
std::string ClaimName(std::string_view base);
// A fresh hidden name for a file of this kind; never the same twice.
std::string HiddenName(std::string_view base, Kind kind);
// Whether an entry's name is one of the program's hidden names (so that a
// sweep touches nothing else), and the base name it belongs to.
bool IsHiddenName(std::string_view entry);
bool IsClaimName(std::string_view entry);
std::string BaseOf(std::string_view entry);

struct Held {
  DosCode code;  // 0, 32 when another process holds it, or why it cannot be taken
  int fd = -1;   // open for reading only
  dev_t dev = 0;
  ino_t ino = 0;
};

// Takes the claim file `name` in the folder `folderFd`, creating it when
// there is none (readable by all, so that another user's Brindset can
// claim it in a shared folder).
[[nodiscard]] Held Claim(int folderFd, const std::string& name);
// Gives up a claim that Claim returned: its name goes while it is held.
void Release(int folderFd, const std::string& name, const Held& held);
// Removes the hidden entry `name` of the folder when no process claims
// its base name; the entry is unlinked, never opened.
void RemoveIfAbandoned(int folderFd, const std::string& name);
// Removes the entry `name` of the folder when it is still the file
// dev/ino; 0, or the code of a failed removal.
DosCode RemoveIfSame(int folderFd, const std::string& name, dev_t dev, ino_t ino);

}  // namespace fileclaim
