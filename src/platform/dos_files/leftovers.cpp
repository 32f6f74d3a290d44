#include "platform/dos_files/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/dos_files/file_claim.h"
#include "platform/dos_files/system_calls.h"
#include "text/text_utils.h"

namespace leftovers {
namespace {

constexpr int kVisibleNames = 100;

// BASE.NEW, then BASE.N01 to BASE.N99; BASE.OLD, then BASE.O01 to BASE.O99.
std::string VisibleName(std::string_view base, Visible kind, int i) {
  std::string entry(base);
  const char letter = kind == Visible::NewVersion ? 'N' : 'O';
  if (i == 0) return entry + (kind == Visible::NewVersion ? ".NEW" : ".OLD");
  entry += '.';
  entry += letter;
  entry += static_cast<char>('0' + i / 10);
  entry += static_cast<char>('0' + i % 10);
  return entry;
}

// Gives the entry a second name that must be new: a rename that never
// replaces, or where the file system has none of those, a link and the
// old name's removal. 0, or the errno of why not.
int MoveToNewName(int folderFd, const std::string& from, const std::string& to) {
  const syscalls::Table& sys = syscalls::Calls();
  if (sys.renameNoReplace(folderFd, from.c_str(), folderFd, to.c_str()) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (sys.linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0) return errno;
  if (sys.unlinkat(folderFd, from.c_str(), 0) != 0) {
    // Two names of one version: the hidden one goes at the next sweep.
  }
  return 0;
}

// An entry of the program's own making, as a sweep may touch it.
bool IsOwnFile(int folderFd, const std::string& entry, struct stat& st) {
  return fstatat(folderFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         st.st_uid == geteuid();
}

// A regular file of another user at a backup's name: a rewrite by root of
// that user's file links its backup, which is the user's file.
bool IsOthersFile(int folderFd, const std::string& entry, struct stat& st) {
  return fstatat(folderFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         st.st_uid != geteuid();
}

void Unlink(int folderFd, const std::string& entry) {
  if (syscalls::Calls().unlinkat(folderFd, entry.c_str(), 0) != 0) {
    // Not removable here (a folder that keeps its entries): it stays, and
    // is never used.
  }
}

// The backup's entry: BASE.BAK as DOS stores it, or the same in small
// letters.
std::optional<std::string> BackupEntry(int folderFd, const std::string& base) {
  struct stat st {};
  for (std::string entry : {base + ".BAK", LowerCaseCopy(base) + ".bak"}) {
    if (fstatat(folderFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return entry;
  }
  return std::nullopt;
}

// The previous version, left only under its hidden name by a kill between
// the commit's renames, takes the backup's name.
void RollForward(int folderFd, const std::string& entry, const std::string& base) {
  const std::optional<std::string> existing = BackupEntry(folderFd, base);
  struct stat st {};
  bool done = false;
  if (!existing) {
    done = MoveToNewName(folderFd, entry, base + ".BAK") == 0;
  } else if (fstatat(folderFd, existing->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISREG(st.st_mode)) {
    done = syscalls::Calls().renameat(folderFd, entry.c_str(), folderFd, existing->c_str()) == 0;
  }
  // Not flushed here: a power loss shows the hidden name again, which the
  // next claim puts in place again; the commit that follows flushes it.
  if (!done) static_cast<void>(KeepVisible(folderFd, entry, base, Visible::Previous));
}

// The hidden backup first: whether its new version is still there tells
// whether the commit had renamed. The only name of a version is never
// removed; another user's file is left where it is but for that.
void SweepBackup(int folderFd, const std::string& base, const std::string& entry) {
  struct stat st {};
  const bool own = IsOwnFile(folderFd, entry, st);
  if (!own && !IsOthersFile(folderFd, entry, st)) return;
  const std::string partner = fileclaim::HiddenName(base, fileclaim::Kind::NewVersion);
  struct stat other {};
  const bool uncommitted = fstatat(folderFd, partner.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0;
  const bool onlyName = st.st_nlink == 1 && !uncommitted;
  if (own && !onlyName) {
    Unlink(folderFd, entry);
  } else if (own) {
    RollForward(folderFd, entry, base);
  } else if (onlyName) {
    // Another user's file is never removed, nor put over a name: where
    // it may be a previous version that a kill left, it is made visible.
    static_cast<void>(KeepVisible(folderFd, entry, base, Visible::Previous));
  }
}

}  // namespace

std::string KeepVisible(int folderFd, const std::string& hidden, std::string_view base,
                        Visible kind) {
  for (int i = 0; i < kVisibleNames; ++i) {
    std::string entry = VisibleName(base, kind, i);
    const int err = MoveToNewName(folderFd, hidden, entry);
    if (err == 0) return entry;
    if (err != EEXIST) return std::string();
  }
  return std::string();
}

void SweepBase(int folderFd, const std::string& base) {
  const std::string backup = fileclaim::HiddenName(base, fileclaim::Kind::Backup);
  const std::string newVersion = fileclaim::HiddenName(base, fileclaim::Kind::NewVersion);
  struct stat st {};
  if (fstatat(folderFd, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    SweepBackup(folderFd, base, backup);
  }
  if (IsOwnFile(folderFd, newVersion, st)) Unlink(folderFd, newVersion);
}

}  // namespace leftovers
