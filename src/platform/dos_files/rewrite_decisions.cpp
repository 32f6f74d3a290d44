#include "platform/dos_files/rewrite_decisions.h"

#include <sys/stat.h>

#include <cerrno>

bool StickyRefuses(const EntryFacts& folder, const EntryFacts& entry, uid_t me) {
  if ((folder.mode & S_ISVTX) == 0) return false;
  return me != 0 && entry.uid != me && folder.uid != me;
}

Replacing ReplacingOf(const EntryFacts& folder, const EntryFacts& entry, uid_t me) {
  if (!entry.ok) return Replacing::Allowed;
  if (S_ISDIR(entry.mode) || !folder.ok) return Replacing::Refused;
  if (entry.dev != folder.dev || StickyRefuses(folder, entry, me)) return Replacing::Refused;
  if (entry.mount != folder.mount) return Replacing::Refused;
  // A regular file's attributes are in its statx where the file system
  // tells them there.
  if (S_ISREG(entry.mode) && entry.fixed) {
    return *entry.fixed ? Replacing::Refused : Replacing::Allowed;
  }
  return Replacing::AskAttributes;
}

bool OlderBackupRefused(bool folderRefuses, bool exists, const EntryFacts& older, bool blocked) {
  if (folderRefuses) return true;
  if (!exists) return false;
  if (!older.ok) return true;
  return !S_ISREG(older.mode) || (older.mode & 0222) == 0 || blocked;
}

bool IsSpecialMode(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

mode_t ModeKept(mode_t old, bool ownerKept, bool groupKept) {
  mode_t mode = old & 07777;
  if (!ownerKept) mode &= ~mode_t{S_ISUID | S_ISGID | S_ISVTX};
  if (!groupKept) mode &= ~mode_t{S_ISGID | S_ISUID | 0070};
  return mode;
}

mode_t HiddenMode(mode_t createMode, mode_t fileMode) {
  return createMode | 0600 | (fileMode & 0044);
}

bool HasNoLinks(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == EXDEV || err == ENOSYS;
}
