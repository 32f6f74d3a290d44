#include "platform/dos_files/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <vector>

#include "platform/dos_files/dos_path.h"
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

// The entries of one base that a sweep looks at.
struct BaseLeftovers {
  std::vector<fileclaim::HiddenParts> hidden;
  bool claim = false;
};

// The backup's entry: BASE.BAK as DOS stores it, or a name that differs
// from it only in case (the folder is listed only when the first is not
// there).
std::optional<std::string> BackupEntry(int folderFd, const std::string& backup) {
  struct stat st {};
  if (fstatat(folderFd, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return backup;
  for (const std::string& e : dospath::FolderEntriesAt(folderFd)) {
    if (SameIgnoringCase(e, backup)) return e;
  }
  return std::nullopt;
}

// The previous version, left only under its hidden name by a kill between
// the commit's renames, takes the backup's name.
void RollForward(int folderFd, const std::string& entry, const std::string& base) {
  const std::string backup = base + ".BAK";
  const std::optional<std::string> existing = BackupEntry(folderFd, backup);
  struct stat st {};
  bool done = false;
  if (!existing) {
    done = MoveToNewName(folderFd, entry, backup) == 0;
  } else if (fstatat(folderFd, existing->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISREG(st.st_mode)) {
    done = syscalls::Calls().renameat(folderFd, entry.c_str(), folderFd, existing->c_str()) == 0;
  }
  // Not flushed here: a power loss shows the hidden name again, which the
  // next sweep puts in place again; the commit that follows flushes it.
  if (!done) static_cast<void>(KeepVisible(folderFd, entry, base, Visible::Previous));
}

// With the base's claim held: each backup before the new versions, whose
// presence tells that the commit has not renamed yet.
void SweepBase(int folderFd, const std::string& base, const BaseLeftovers& left) {
  for (const fileclaim::HiddenParts& h : left.hidden) {
    if (h.kind != fileclaim::Kind::Backup) continue;
    const std::string& entry = h.entry;
    struct stat st {};
    const bool own = IsOwnFile(folderFd, entry, st);
    if (!own && !IsOthersFile(folderFd, entry, st)) continue;
    const std::string partner = fileclaim::HiddenName(base, h.part, fileclaim::Kind::NewVersion);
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
  for (const fileclaim::HiddenParts& h : left.hidden) {
    if (h.kind != fileclaim::Kind::NewVersion) continue;
    const std::string& entry = h.entry;
    struct stat st {};
    if (IsOwnFile(folderFd, entry, st)) Unlink(folderFd, entry);
  }
}

std::map<std::string, BaseLeftovers> LeftoversOf(const std::vector<std::string>& entries) {
  std::map<std::string, BaseLeftovers> bases;
  for (const std::string& entry : entries) {
    if (std::optional<fileclaim::HiddenParts> h = fileclaim::ParseHiddenName(entry)) {
      bases[h->base].hidden.push_back(*h);
    } else if (std::optional<std::string> base = fileclaim::ParseClaimName(entry)) {
      bases[*base].claim = true;
    }
  }
  return bases;
}

// A claim of the user's that nobody holds: taken and given up, it goes.
bool ClaimIsOwn(int folderFd, const std::string& claimName) {
  struct stat st {};
  return fstatat(folderFd, claimName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         st.st_uid == geteuid();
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

void SweepFolder(int folderFd, const std::string* heldBase) {
  // Only the program's own names are read out of the listing.
  for (const auto& [base, left] :
       LeftoversOf(dospath::FolderEntriesAt(folderFd, fileclaim::kPrefix))) {
    if (heldBase != nullptr && base == *heldBase) {
      SweepBase(folderFd, base, left);
      continue;
    }
    const std::string claimName = fileclaim::ClaimName(base);
    if (left.hidden.empty() && !ClaimIsOwn(folderFd, claimName)) continue;
    fileclaim::Held held = fileclaim::Claim(folderFd, claimName);
    if (held.code != dos::kOk) continue;  // a running Brindset's, or not to be taken
    SweepBase(folderFd, base, left);
    fileclaim::Release(folderFd, claimName, std::move(held));
  }
}

}  // namespace leftovers
