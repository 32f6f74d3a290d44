#include "platform/dos_files/file_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_files.h"
#include "platform/dos_files/system_calls.h"
#include "platform/dos_files/system_result.h"
#include "text/text_utils.h"

namespace fileclaim {
namespace {

constexpr std::string_view kClaimSuffix = ".claim";
constexpr std::string_view kNewSuffix = ".new-version";
constexpr std::string_view kBackupSuffix = ".backup";
constexpr int kTries = 4;

enum class Lock { Taken, Held, Unsupported };

// flock() belongs to the open file, not to the process, and is allowed on
// a file open for reading only. A lock that fails for another reason
// (ENOLCK, EOPNOTSUPP, EINVAL on a network folder without locks) proves
// nothing: no lock is held.
Lock TryLock(int fd) {
  int result = -1;
  do {
    result = syscalls::Calls().flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Lock::Taken;
  if (errno == EWOULDBLOCK) return Lock::Held;
  return Lock::Unsupported;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// True when the entry still names the open file dev/ino (what an open
// file is never changes): a claim that another process removed or
// replaced meanwhile is not the one to hold.
bool StillNamed(int folderFd, const std::string& name, dev_t dev, ino_t ino) {
  struct stat named {};
  return fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == dev &&
         named.st_ino == ino;
}

int OpenClaim(int folderFd, const std::string& name, bool& created) {
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const syscalls::Table& sys = syscalls::Calls();
  int fd = sys.openat(folderFd, name.c_str(), kFlags | O_CREAT | O_EXCL, 0444);
  created = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = sys.openat(folderFd, name.c_str(), kFlags, 0);
  return fd;
}

bool RemovePlanted(int folderFd, const std::string& name) {
  int saved = errno;
  const syscalls::Table& sys = syscalls::Calls();
  bool gone = sys.unlinkat(folderFd, name.c_str(), 0) == 0 ||
              (errno == EISDIR && sys.unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0);
  errno = saved;
  return gone;
}

// A base as BaseOfFile gives it: no lower-case letter.
bool IsBase(std::string_view base) {
  for (char c : base) {
    if (c >= 'a' && c <= 'z') return false;
  }
  return true;
}

}  // namespace

std::string ClaimName(std::string_view base) {
  return std::string(kPrefix) + std::string(base) + std::string(kClaimSuffix);
}

std::string HiddenName(std::string_view base, Kind kind) {
  std::string_view suffix = kind == Kind::NewVersion ? kNewSuffix : kBackupSuffix;
  std::string name(kPrefix);
  name.append(base).append(suffix);
  return name;
}

std::optional<HiddenParts> ParseHiddenName(std::string_view entry) {
  if (entry.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  HiddenParts parts;
  std::string_view suffix;
  if (EndsWith(entry, kNewSuffix)) {
    parts.kind = Kind::NewVersion;
    suffix = kNewSuffix;
  } else if (EndsWith(entry, kBackupSuffix)) {
    parts.kind = Kind::Backup;
    suffix = kBackupSuffix;
  } else {
    return std::nullopt;
  }
  if (entry.size() < kPrefix.size() + suffix.size()) return std::nullopt;
  std::string_view base = entry.substr(kPrefix.size());
  base.remove_suffix(suffix.size());
  if (!IsBase(base)) return std::nullopt;
  parts.entry = std::string(entry);
  parts.base = std::string(base);
  return parts;
}

std::optional<std::string> ParseClaimName(std::string_view entry) {
  if (entry.size() < kPrefix.size() + kClaimSuffix.size() ||
      entry.substr(0, kPrefix.size()) != kPrefix || !EndsWith(entry, kClaimSuffix)) {
    return std::nullopt;
  }
  std::string_view base = entry.substr(kPrefix.size());
  base.remove_suffix(kClaimSuffix.size());
  if (!IsBase(base)) return std::nullopt;
  return std::string(base);
}

bool IsHiddenName(std::string_view entry) { return ParseHiddenName(entry).has_value(); }

std::string BaseOf(std::string_view entry) {
  if (std::optional<HiddenParts> hidden = ParseHiddenName(entry)) return hidden->base;
  return ParseClaimName(entry).value_or(std::string());
}

std::string BaseOfFile(std::string_view entry) {
  return UpperCaseCopy(StripExtension(entry).View());
}

Held Claim(int folderFd, const std::string& name) {
  for (int i = 0; i < kTries; ++i) {
    bool created = false;
    Descriptor fd(OpenClaim(folderFd, name, created));
    // A claim of the program's is a regular file that all may read: what
    // else stands at its name (a link, a file nobody may read, a folder)
    // was planted there, and is neither used nor kept when it can go.
    if (!fd.IsOpen() && (errno == ELOOP || errno == EACCES) && RemovePlanted(folderFd, name)) {
      continue;
    }
    if (!fd.IsOpen()) return {errno == ELOOP ? dos::kAccessDenied : SystemResult(false)};
    struct stat st {};
    if (!created && (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))) {
      static_cast<void>(fd.Close());
      if (RemovePlanted(folderFd, name)) continue;
      return {dos::kAccessDenied};
    }
    const Lock lock = TryLock(fd.Get());
    if (lock == Lock::Held) return {dos::kSharingViolation};
    // What this call created is a regular file of its own, looked at once
    // it is locked.
    if (created && fstat(fd.Get(), &st) != 0) return {SystemResult(false)};
    if (lock == Lock::Unsupported) {
      // No claim is made: the file this call made goes again.
      if (created && StillNamed(folderFd, name, st.st_dev, st.st_ino))
        RemovePlanted(folderFd, name);
      return {dos::kLockViolation};
    }
    // A claim released by its holder between the open and the lock has
    // lost its name, and another may stand there now. A claim this call
    // created keeps its name for as long as it has one: no Brindset
    // renames or links a claim, so its count of names tells.
    if (created ? st.st_nlink == 0 : !StillNamed(folderFd, name, st.st_dev, st.st_ino)) continue;
    if (created && (st.st_mode & 07777) != 0444 && fchmod(fd.Get(), 0444) != 0) {
      // The umask took some of the readers: another user's Brindset can
      // still claim it once it is removed after a kill.
    }
    return {dos::kOk, std::move(fd), st.st_dev, st.st_ino, created};
  }
  return {dos::kSharingViolation};
}

void Release(int folderFd, const std::string& name, Held held, bool leaveName) {
  if (!held.fd.IsOpen() || leaveName) return;
  if (StillNamed(folderFd, name, held.dev, held.ino) &&
      syscalls::Calls().unlinkat(folderFd, name.c_str(), 0) != 0) {
    // Left beside the file: the next claim takes it over.
  }
}

long LockHolder(dev_t dev, ino_t ino) {
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  char line[256];
  long holder = 0;
  while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's has "->".
    char kind[16];
    long pid = 0;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long inode = 0;
    if (std::strstr(line, "->") != nullptr ||
        std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major, &minor, &inode) !=
            5) {
      continue;
    }
    if (std::strcmp(kind, "FLOCK") == 0 && makedev(major, minor) == dev && inode == ino) {
      holder = pid;
    }
  }
  static_cast<void>(std::fclose(locks));  // read only: nothing depends on it
  return holder;
}

DosCode RemoveIfSame(int folderFd, const std::string& name, dev_t dev, ino_t ino) {
  struct stat st {};
  if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != dev ||
      st.st_ino != ino) {
    return dos::kOk;
  }
  return SystemResult(syscalls::Calls().unlinkat(folderFd, name.c_str(), 0) == 0);
}

}  // namespace fileclaim
