// The claim on a base name that is being rewritten, and the program's
// hidden files beside it. The claim is a hidden file of its own, locked
// with an advisory lock that the kernel drops when the process ends,
// however it ends; it is opened for reading only and never written, so
// that whatever stands at its name (a link to some other file included)
// is never changed. It covers the base name, so that the configuration
// and the script of one name, which share one backup, are rewritten by one
// process at a time. Only a lock that this process holds counts: where
// the file system gives no working lock, the claim is refused (33).
//
// The hidden files of a rewrite (its new version and the backup waiting
// for its name) have names fixed by the base: ".brindset.BASE.new-version"
// and ".brindset.BASE.backup", BASE in capitals as the claim gives it
// (empty for a file such as ".CNF"). They are made only by an exclusive
// create and a link, which fail on whatever stands at the name instead
// of writing through it, and only while the claim is held, so that the
// next claim of the base finds what a killed run left by looking at two
// names, never by reading the folder. A run that leaves a hidden file
// behind leaves its claim's name too: a claim that has to be created
// proves that no run left anything of that base. Only names of exactly
// that shape are ever taken for the program's own.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/dos_files/descriptor.h"

namespace fileclaim {

// What every name of the program's own begins with.
inline constexpr std::string_view kPrefix = ".brindset.";

enum class Kind { NewVersion, Backup };

// The base name that a file's rewrite claims: its name without the
// extension, in upper case as DOS stores it.
std::string BaseOfFile(std::string_view entry);
// The claim file of a base name.
std::string ClaimName(std::string_view base);
std::string HiddenName(std::string_view base, Kind kind);

// A hidden name taken apart; only a name of the exact shape HiddenName
// makes is one.
struct HiddenParts {
  std::string entry;  // the name taken apart
  std::string base;
  Kind kind = Kind::NewVersion;
};
std::optional<HiddenParts> ParseHiddenName(std::string_view entry);
// The base of a claim file's name, when it is one.
std::optional<std::string> ParseClaimName(std::string_view entry);
// Whether an entry is one of the program's hidden names, and the base of a
// hidden or a claim name (empty for any other name).
bool IsHiddenName(std::string_view entry);
std::string BaseOf(std::string_view entry);

struct Held {
  DosCode code;     // 0, 32 when another process holds it, or why it cannot be taken
  Descriptor fd{};  // open for reading only; it holds the lock
  dev_t dev = 0;
  ino_t ino = 0;
  bool created = false;  // no claim file was there: no run left anything of the base
};

// Takes the claim file `name` in the folder `folderFd`, creating it when
// there is none (readable by all, so that another user's Brindset can
// claim it in a shared folder).
[[nodiscard]] Held Claim(int folderFd, const std::string& name);
// Gives up a claim that Claim returned: its name goes while it is held
// (unless `leaveName`: a hidden file of the base stays for the next
// claim), then its descriptor closes.
void Release(int folderFd, const std::string& name, Held held, bool leaveName = false);
// The process that holds a lock on the file dev/ino, as /proc/locks tells
// it; 0 when it does not.
long LockHolder(dev_t dev, ino_t ino);
// Removes the entry `name` of the folder when it is still the file
// dev/ino; 0, or the code of a failed removal.
DosCode RemoveIfSame(int folderFd, const std::string& name, dev_t dev, ino_t ino);

}  // namespace fileclaim
