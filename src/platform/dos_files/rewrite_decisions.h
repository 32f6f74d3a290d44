// The decisions of whether a rewrite can work, over the facts of an entry
// and of its folder: whether an existing entry can be replaced by a
// rename, whether an older backup may be replaced, and what modes the
// rewrite's files are given. They make no system call: linux_rewrite
// gathers the facts and acts on the answers.
#pragma once

#include <sys/types.h>

#include <optional>

// What the checks of a rewrite ask of an entry or a folder, all from one
// statx: its file system, owner, group, type and mode, its mount, and whether
// its attributes fix its entries (immutable or append-only) where the file
// system tells that there.
struct EntryFacts {
  bool ok = false;  // it could be looked at
  dev_t dev = 0;
  ino_t ino = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  std::optional<unsigned long long> mount;
  std::optional<bool> fixed;
};

// Whether a rename can put something over an existing entry.
enum class Replacing {
  Allowed,
  Refused,
  // Only the entry's attributes can tell (its statx did not): they are to
  // be asked of the entry opened.
  AskAttributes,
};

// A sticky folder lets only the owner of an entry (or of the folder), or
// root, replace it; `me` is the user the program runs as.
bool StickyRefuses(const EntryFacts& folder, const EntryFacts& entry, uid_t me);
// An existing entry that no rename can replace: a folder, a file that its
// attributes fix, a mount point (a file bound over another), another
// owner's file in a sticky folder; and anything in a folder that could
// not be looked at. An entry that is not there (not ok) is no hindrance.
Replacing ReplacingOf(const EntryFacts& folder, const EntryFacts& entry, uid_t me);
// The older backup must be one that the commit can replace, and one that
// DOS would delete: a file that nobody may write stays. `folderRefuses`:
// its folder takes no renames; `exists`: its name leads to an entry, whose
// facts are `older`; `blocked`: that entry cannot be replaced.
bool OlderBackupRefused(bool folderRefuses, bool exists, const EntryFacts& older, bool blocked);
// Neither a regular file nor a folder: a device, a FIFO, a socket.
bool IsSpecialMode(mode_t mode);
// What a file's owner and group could do that the one who rewrites it
// cannot give on: the group's bits go with the group, and the set-user
// and set-group bits with either.
mode_t ModeKept(mode_t old, bool ownerKept, bool groupKept);
// A hidden file is as readable as the file it stands beside (whose mode
// is `fileMode`), so that another user of a shared folder can tell what
// it is; beyond that it has what the umask leaves (`createMode`), and its
// owner may read and write it.
mode_t HiddenMode(mode_t createMode, mode_t fileMode);
// A file system without hard links (FAT, some network folders) refuses
// them with one of these errno values; the backup is then a copy.
bool HasNoLinks(int err);
