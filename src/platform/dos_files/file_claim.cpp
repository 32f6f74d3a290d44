#include "platform/dos_files/file_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_files.h"
#include "platform/dos_files/linux_files.h"

namespace fileclaim {
namespace {

constexpr std::string_view kPrefix = ".brindset.";
constexpr std::string_view kSuffix = ".new";
constexpr int kTries = 4;

enum class Lock { Taken, Held, Unsupported };

// An open-file-description lock where the kernel has them, else flock():
// both belong to the open file, not to the process, so that closing some
// other handle of the same file keeps them.
Lock TryLock(int fd, bool exclusive) {
  struct flock fl {};
  fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
  fl.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return Lock::Taken;
  if (errno == EAGAIN || errno == EACCES) return Lock::Held;
  if (errno == EINVAL) {
    if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return Lock::Taken;
    if (errno == EWOULDBLOCK) return Lock::Held;
  }
  return Lock::Unsupported;  // a file system without locks: nothing to hold
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the path still names the open file: a companion that another
// process removed or replaced meanwhile is not the one to use.
bool StillNamed(int fd, const std::string& path, struct stat& st) {
  struct stat named {};
  return fstat(fd, &st) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(st, named);
}

int OpenExisting(const std::string& path, int flags) {
  return open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

}  // namespace

std::string CompanionName(std::string_view entry) {
  return std::string(kPrefix) + std::string(entry) + std::string(kSuffix);
}

bool IsCompanionName(std::string_view entry) {
  return entry.size() > kPrefix.size() + kSuffix.size() &&
         entry.substr(0, kPrefix.size()) == kPrefix &&
         entry.substr(entry.size() - kSuffix.size()) == kSuffix;
}

Held Claim(const std::string& path, mode_t mode) {
  for (int i = 0; i < kTries; ++i) {
    int fd =
        open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    const bool created = fd >= 0;
    if (!created && errno != EEXIST) return {DosCodeFromErrno(errno)};
    if (!created) fd = OpenExisting(path, O_RDWR);
    if (fd < 0 && errno == EACCES) {
      // Another user's companion: in use, unless it is a leftover.
      if (RemoveIfAbandoned(path)) continue;
      return {dos::kSharingViolation};
    }
    if (fd < 0) return {errno == ELOOP ? dos::kAccessDenied : DosCodeFromErrno(errno)};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return {dos::kAccessDenied};
    }
    if (TryLock(fd, true) == Lock::Held) {
      close(fd);
      return {dos::kSharingViolation};
    }
    if (!StillNamed(fd, path, st)) {
      close(fd);
      continue;
    }
    if (created) fchmod(fd, mode);
    if (!created && ftruncate(fd, 0) != 0) {
      int code = DosCodeFromErrno(errno);
      close(fd);
      return {code};
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return {dos::kOk, fd, st.st_dev, st.st_ino};
  }
  return {dos::kSharingViolation};
}

bool RemoveIfAbandoned(const std::string& path) {
  int fd = OpenExisting(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  bool removable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                   TryLock(fd, false) == Lock::Taken && StillNamed(fd, path, st) &&
                   unlink(path.c_str()) == 0;
  close(fd);
  return removable;
}

int RemoveIfSame(const std::string& path, dev_t dev, ino_t ino) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || st.st_dev != dev || st.st_ino != ino) return 0;
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace fileclaim
