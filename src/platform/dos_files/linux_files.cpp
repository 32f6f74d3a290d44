// The DOS file services on Linux files. Names are resolved by dos_path:
// found case-insensitively, so that a new, renamed or deleted file takes
// the name of an existing one that differs only in case. Result codes are
// DOS codes.
#include "platform/dos_files/linux_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos_files/crash_restore.h"
#include "platform/dos_files/dos_path.h"
#include "text/text_utils.h"

namespace {

constexpr int kInsufficientMemory = 8;
constexpr int kDriveNotReady = 21;
constexpr int kGeneralFailure = 31;
constexpr int kLockViolation = 33;

constexpr int kHiddenAttribute = 2;
constexpr int kDirectoryAttribute = 16;

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A text file is a regular file: a folder, a device or a pipe is refused.
// The descriptor was opened without blocking; from here on it blocks.
int KeepRegularFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return DosCodeFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return DosCodeFromErrno(errno);
  return dos::kOk;
}

int OpenChecked(const std::string& path, int flags, int& handle) {
  int fd = OpenRetrying(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return DosCodeFromErrno(errno);
  int code = KeepRegularFile(fd);
  if (code != dos::kOk) {
    close(fd);
    return code;
  }
  handle = fd;
  return dos::kOk;
}

bool IsSameEntry(const dospath::Location& a, const dospath::Location& b) {
  struct stat sa {};
  struct stat sb {};
  return a.existing && b.existing && *a.existing == *b.existing &&
         stat(a.folder.c_str(), &sa) == 0 && stat(b.folder.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Renames without replacing: as on DOS, an existing target refuses the
// rename. A file system without the no-replace rename is checked first.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return dos::kOk;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno == EEXIST ? dos::kAccessDenied : DosCodeFromErrno(errno);
  }
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) return dos::kAccessDenied;
  return std::rename(from.c_str(), to.c_str()) == 0 ? dos::kOk : DosCodeFromErrno(errno);
}

// Whether an entry counts for a search with this attribute mask: regular
// files always, folders with the directory bit; names that begin with "."
// are hidden; devices, pipes and sockets are never found.
bool CountsForSearch(const std::string& folder, const std::string& entry, int mask) {
  if (entry.empty() || (entry[0] == '.' && (mask & kHiddenAttribute) == 0)) return false;
  struct stat st {};
  if (stat(dospath::JoinPath(folder, entry).c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  return S_ISDIR(st.st_mode) && (mask & kDirectoryAttribute) != 0;
}

// A file that nobody may write is what DOS calls read-only: it can be
// renamed, but not deleted or emptied, whoever runs the program.
bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

std::string MovedAwayKey(const std::string& folder, std::string_view entry) {
  return folder + '/' + UpperCaseCopy(entry);
}

}  // namespace

int DosCodeFromErrno(int err) {
  switch (err) {
    case 0: return dos::kOk;
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case ENOSPC:
    case EDQUOT:
    case EINVAL: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case ENOMEM: return kInsufficientMemory;
    case EXDEV: return dos::kNotSameDevice;
    case ENXIO:
    case ENODEV: return kDriveNotReady;
    case ETXTBSY:
    case EBUSY: return dos::kSharingViolation;
    case EAGAIN: return kLockViolation;
    case EEXIST: return dos::kFileExists;
    default: return kGeneralFailure;
  }
}

std::string LinuxFiles::PathFor(const dospath::Location& loc) const {
  if (loc.existing) return loc.Path();
  auto moved = movedAway_.find(MovedAwayKey(loc.folder, loc.part));
  return dospath::JoinPath(loc.folder,
                           moved != movedAway_.end() ? moved->second : UpperCaseCopy(loc.part));
}

dospath::Location LinuxFiles::Locate(std::string_view name) { return dospath::Locate(name, env_); }

// A name for anything but a search: wildcards name no DOS file.
dospath::Location LinuxFiles::LocateFile(std::string_view name) {
  if (dospath::HasWildcards(name)) {
    dospath::Location refused;
    refused.code = dos::kPathNotFound;
    return refused;
  }
  return Locate(name);
}

int LinuxFiles::FindFirst(std::string_view name, int attributeMask) {
  dospath::Location loc = Locate(name);
  if (loc.code != dos::kOk) return loc.code;
  if (!dospath::HasWildcards(loc.part)) {
    bool found = loc.existing && CountsForSearch(loc.folder, *loc.existing, attributeMask);
    return found ? dos::kOk : dos::kNoMoreFiles;
  }
  for (const std::string& entry : dospath::FolderEntries(loc.folder)) {
    if (dospath::MatchesDosPattern(loc.part, entry) &&
        CountsForSearch(loc.folder, entry, attributeMask)) {
      return dos::kOk;
    }
  }
  return dos::kNoMoreFiles;
}

int LinuxFiles::OpenForReading(std::string_view name, int& handle) {
  handle = -1;
  dospath::Location loc = LocateFile(name);
  if (loc.code != dos::kOk) return loc.code;
  return OpenChecked(loc.Path(), O_RDONLY, handle);
}

int LinuxFiles::CreateForWriting(std::string_view name, int& handle) {
  handle = -1;
  dospath::Location loc = LocateFile(name);
  if (loc.code != dos::kOk) return loc.code;
  std::string path = PathFor(loc);
  struct stat st {};
  // Emptying is for files only: never truncate whatever else has the name.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return dos::kAccessDenied;
  if (IsReadOnlyFile(path)) return dos::kAccessDenied;
  return OpenChecked(path, O_WRONLY | O_CREAT | O_TRUNC, handle);
}

int LinuxFiles::ReadFile(int handle, char* buffer, int size, int& got) {
  ssize_t n = -1;
  do {
    n = read(handle, buffer, static_cast<size_t>(size));
  } while (n < 0 && errno == EINTR);
  got = n < 0 ? 0 : static_cast<int>(n);
  return n < 0 ? dos::kDiskReadError : dos::kOk;
}

int LinuxFiles::WriteFile(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(handle, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return dos::kDiskWriteError;  // a full disk, a size limit, an I/O error
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return dos::kOk;
}

int LinuxFiles::CloseFile(int handle) {
  // On Linux the descriptor is gone even when close reports EINTR.
  if (close(handle) == 0 || errno == EINTR) return dos::kOk;
  return DosCodeFromErrno(errno);
}

int LinuxFiles::RenameFile(std::string_view from, std::string_view to) {
  dospath::Location source = LocateFile(from);
  if (source.code != dos::kOk) return source.code;
  dospath::Location target = LocateFile(to);
  if (target.code != dos::kOk) return target.code;
  if (!source.existing) return dos::kFileNotFound;
  if (target.existing) return IsSameEntry(source, target) ? dos::kOk : dos::kAccessDenied;
  int code = RenameNoReplace(source.Path(), PathFor(target));
  if (code == dos::kOk)
    movedAway_[MovedAwayKey(source.folder, *source.existing)] = *source.existing;
  return code;
}

int LinuxFiles::DeleteFile(std::string_view name) {
  dospath::Location loc = LocateFile(name);
  if (loc.code != dos::kOk) return loc.code;
  if (!loc.existing) return dos::kFileNotFound;
  if (IsReadOnlyFile(loc.Path())) return dos::kAccessDenied;
  return unlink(loc.Path().c_str()) == 0 ? dos::kOk : DosCodeFromErrno(errno);
}

void LinuxFiles::SetCrashRestore(std::string_view fileName, std::string_view backupName) {
  if (fileName.empty() || backupName.empty()) {
    crash_restore::Disarm();
    return;
  }
  dospath::Location file = LocateFile(fileName);
  dospath::Location backup = LocateFile(backupName);
  if (file.code != dos::kOk || backup.code != dos::kOk || !backup.existing) {
    crash_restore::Disarm();
    return;
  }
  crash_restore::Arm(PathFor(file), backup.Path());
}
