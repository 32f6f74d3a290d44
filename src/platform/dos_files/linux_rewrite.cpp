// The services that keep a file whole while it is rewritten: the backup as
// a link or a flushed copy, the claim on a file, its new version beside it
// and the one rename that puts it in place, and the sweep of what a killed
// process left behind.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files/crash_restore.h"
#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/file_claim.h"
#include "platform/dos_files/linux_files.h"

namespace {

constexpr int kDriveLetters = 26;

// The mode of a file the program creates: what the umask leaves of 0666.
mode_t CreateMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A file system without hard links (FAT, some network folders) refuses
// them with one of these; the backup is then a copy.
bool HasNoLinks(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == EXDEV || err == ENOSYS;
}

int FlushFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return err;
}

int CopyBytes(int from, int to) {
  char buffer[16384];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : ENOSPC;
      done += w;
    }
  }
}

// A name that no rename can replace: a folder, or a file that its
// attributes keep as it is (immutable or append-only). Found at the start,
// so that no dialogue is answered for a version that cannot be put in place.
bool CannotBeReplaced(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  int attributes = 0;
  bool fixed = ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0 &&
               (attributes & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  close(fd);
  return fixed;
}

// Removes the companions in a folder that no running process holds.
void SweepFolder(const std::string& folder) {
  for (const std::string& entry : dospath::FolderEntries(folder)) {
    if (fileclaim::IsCompanionName(entry)) {
      fileclaim::RemoveIfAbandoned(dospath::JoinPath(folder, entry));
    }
  }
}

// A companion is as readable as the file it stands beside, so that another
// user of a shared folder can tell a leftover from a claim in use.
mode_t CompanionMode(const std::string& target) {
  struct stat st {};
  mode_t readers = stat(target.c_str(), &st) == 0 ? (st.st_mode & 0044) : 0;
  return CreateMode() | 0600 | readers;
}

}  // namespace

LinuxFiles::~LinuxFiles() {
  // This class's own release: a derived one has already been destroyed.
  while (!claims_.empty()) LinuxFiles::ReleaseFile(claims_.begin()->first);
}

void LinuxFiles::Record(std::string_view name, const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return;
  made_[std::string(name)] = Made{path, st.st_dev, st.st_ino};
}

int LinuxFiles::CopyInto(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return DosCodeFromErrno(errno);
  struct stat st {};
  fstat(in, &st);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    int code = errno == EEXIST ? dos::kAccessDenied : DosCodeFromErrno(errno);
    close(in);
    return code;
  }
  int err = CopyBytes(in, out);
  if (err == 0 && flushing_ && fsync(out) != 0) err = errno;
  if (err == 0) fchmod(out, st.st_mode & 07777);  // the copy keeps the file's attributes
  close(in);
  if (close(out) != 0 && err == 0) err = errno;
  if (err == 0) return dos::kOk;
  unlink(to.c_str());
  return DosCodeFromErrno(err);
}

int LinuxFiles::LinkFile(std::string_view from, std::string_view to) {
  dospath::RealEntry source = Resolve(from);
  if (source.code != dos::kOk) return source.code;
  if (!source.exists) return dos::kFileNotFound;
  struct stat st {};
  if (lstat(source.Path().c_str(), &st) != 0) return DosCodeFromErrno(errno);
  if (!S_ISREG(st.st_mode) || CannotBeReplaced(source.Path())) return dos::kAccessDenied;
  dospath::RealEntry target = Resolve(to);
  if (target.code != dos::kOk) return target.code;
  if (target.exists) return dos::kAccessDenied;  // as DOS, never over another file
  const std::string path = target.Path();
  int code = dos::kOk;
  if (link(source.Path().c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) return dos::kAccessDenied;
    code = HasNoLinks(errno) ? CopyInto(source.Path(), path) : DosCodeFromErrno(errno);
  }
  if (code == dos::kOk) Record(to, path);
  return code;
}

bool LinuxFiles::LeadsThrough(std::string_view name, std::string_view other) {
  dospath::Location a = LocateFile(name);
  dospath::Location b = LocateFile(other);
  return a.code == dos::kOk && b.code == dos::kOk && dospath::PassesThrough(a, b);
}

int LinuxFiles::ClaimFile(std::string_view name) {
  if (claims_.find(name) != claims_.end()) return dos::kOk;
  dospath::RealEntry file = Resolve(name);
  if (file.code != dos::kOk) return file.code;
  Claim claim;
  claim.target = file.Path();
  claim.companion = dospath::JoinPath(file.folder, fileclaim::CompanionName(file.entry));
  fileclaim::Held held = fileclaim::Claim(claim.companion, CompanionMode(claim.target));
  if (held.code != dos::kOk) return held.code;
  SweepFolder(file.folder);  // what a killed run left beside other files
  claim.fd = held.fd;
  claim.dev = held.dev;
  claim.ino = held.ino;
  claims_.emplace(std::string(name), claim);
  return dos::kOk;
}

int LinuxFiles::ReleaseFile(std::string_view name) {
  auto it = claims_.find(name);
  if (it == claims_.end()) return dos::kOk;
  Claim& claim = it->second;
  if (claim.replacement >= 0) close(claim.replacement);
  int err = claim.committed ? 0 : fileclaim::RemoveIfSame(claim.companion, claim.dev, claim.ino);
  close(claim.fd);
  claims_.erase(it);
  return DosCodeFromErrno(err);
}

int LinuxFiles::CreateReplacement(std::string_view name, int& handle) {
  handle = -1;
  int code = ClaimFile(name);
  if (code != dos::kOk) return code;
  Claim& claim = claims_.find(name)->second;
  if (claim.committed || CannotBeReplaced(claim.target)) return dos::kAccessDenied;
  if (claim.replacement >= 0) close(claim.replacement);
  claim.replacement = dup(claim.fd);
  if (claim.replacement < 0) return DosCodeFromErrno(errno);
  fcntl(claim.replacement, F_SETFD, FD_CLOEXEC);
  if (ftruncate(claim.replacement, 0) != 0 || lseek(claim.replacement, 0, SEEK_SET) != 0) {
    return DosCodeFromErrno(errno);
  }
  handle = claim.replacement;
  return dos::kOk;
}

LinuxFiles::Claim* LinuxFiles::ClaimOfHandle(int handle) {
  for (auto& [name, claim] : claims_) {
    if (claim.replacement == handle && handle >= 0) return &claim;
  }
  return nullptr;
}

int LinuxFiles::CommitReplacement(int handle) {
  Claim* claim = ClaimOfHandle(handle);
  if (claim == nullptr) {
    close(handle);
    return dos::kInvalidHandle;
  }
  claim->replacement = -1;
  fchmod(handle, CreateMode());  // the new version is the operator's file now
  bool flushed = !flushing_ || fsync(handle) == 0;
  int closed = close(handle);
  if (!flushed || (closed != 0 && errno != EINTR)) return dos::kDiskWriteError;
  if (rename(claim->companion.c_str(), claim->target.c_str()) != 0) return DosCodeFromErrno(errno);
  claim->committed = true;
  // Once renamed, the name holds a whole version whatever the folder's
  // flush gives: at worst, after a power loss, the previous one.
  if (flushing_) FlushFolder(dospath::FolderOf(claim->target));
  return dos::kOk;
}

int LinuxFiles::DeleteOwnFile(std::string_view name) {
  auto it = made_.find(name);
  if (it == made_.end()) return dos::kAccessDenied;
  Made made = it->second;
  made_.erase(it);
  return DosCodeFromErrno(fileclaim::RemoveIfSame(made.path, made.dev, made.ino));
}

void LinuxFiles::SweepLeftovers() {
  std::vector<std::string> folders = {"."};
  for (int i = 0; i < kDriveLetters; ++i) {
    std::optional<std::string> folder = env_(dospath::DriveVariable(static_cast<char>('A' + i)));
    if (folder && !folder->empty()) folders.push_back(*folder);
  }
  for (const std::string& folder : folders) SweepFolder(folder);
}

void LinuxFiles::SetCrashRestore(std::string_view fileName, std::string_view backupName) {
  auto claim = claims_.find(fileName);
  if (fileName.empty() || claim == claims_.end() || claim->second.committed) {
    crash_restore::Disarm();
    return;
  }
  crash_restore::Entry newVersion{claim->second.companion, claim->second.dev, claim->second.ino};
  crash_restore::Entry backup;
  auto made = made_.find(backupName);
  if (!backupName.empty() && made != made_.end()) {
    backup = {made->second.path, made->second.dev, made->second.ino};
  }
  crash_restore::Arm(newVersion, backup);
}
