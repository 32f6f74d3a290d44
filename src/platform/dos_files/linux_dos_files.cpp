// The DOS file services on Linux files. Names are resolved by dos_path:
// found as given, in capitals or in small letters, so that a new or
// deleted file takes the name of an existing one in one of those forms;
// real_path follows their links and refuses a link that leads out of the
// folder. Result codes are DOS codes. The services that keep a file whole are in linux_rewrite.cpp.
#include "platform/dos_files/linux_dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_files/descriptor.h"
#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/system_calls.h"
#include "platform/dos_files/system_result.h"
#include "text/text_utils.h"

namespace {

int OpenRetrying(int folderFd, const std::string& path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = syscalls::Calls().openat(folderFd, path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A text file is a regular file: a folder, a device or a pipe is refused,
// by what its descriptor is. The descriptor was opened without blocking,
// so that opening a pipe or a device never waits; on a regular file that
// changes nothing (its reads and writes never wait), so it stays so.
DosCode KeepRegularFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return SystemResult(false);
  return S_ISREG(st.st_mode) ? dos::kOk : dos::kAccessDenied;
}

// Never through a link at the last step: the path is a real one already,
// and a link put there meanwhile is refused. A path that is no absolute
// one starts in the folder open as `folderFd`.
DosCode OpenChecked(const std::string& path, int flags, int& handle, int folderFd = AT_FDCWD) {
  const int opened = flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  Descriptor fd(OpenRetrying(folderFd, path, opened, 0666));
  if (!fd.IsOpen()) return errno == ELOOP ? dos::kAccessDenied : SystemResult(false);
  DosCode code = KeepRegularFile(fd.Get());
  if (code != dos::kOk) return code;
  handle = fd.Release();
  return dos::kOk;
}

// A file that nobody may write is what DOS calls read-only: it can be
// backed up, but not deleted or emptied, whoever runs the program.
bool IsReadOnlyFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

// Emptying a file with other names would empty those too (a backup that
// is a link of it): the name gets a new file of its own instead. What the
// lookup saw of the entry is what it is; a new name was not there.
DosCode EmptyInPlace(const dospath::RealEntry& file, bool& fresh) {
  const std::string path = file.Path();
  struct stat st = file.seen.st;
  fresh = !file.exists || (!file.seen.known && lstat(path.c_str(), &st) != 0);
  if (fresh) return !file.exists || errno == ENOENT ? dos::kOk : SystemResult(false);
  if (!S_ISREG(st.st_mode) || IsReadOnlyFile(st)) return dos::kAccessDenied;
  if (st.st_nlink <= 1) return dos::kOk;
  if (syscalls::Calls().unlinkat(AT_FDCWD, path.c_str(), 0) != 0) return dos::kAccessDenied;
  fresh = true;
  return dos::kOk;
}

}  // namespace

DosCode LinuxDosFiles::FindFirst(std::string_view name, int attributeMask) {
  dospath::Location loc = state_.Locate(name);
  if (loc.code != dos::kOk) return loc.code;
  if (!dospath::HasWildcards(loc.part)) {
    return SearchFinds(loc, attributeMask) ? dos::kOk : dos::kNoMoreFiles;
  }
  for (const std::string& entry : dospath::FolderEntries(loc.folder)) {
    if (dospath::MatchesDosPattern(loc.part, entry) &&
        CountsForSearch(loc.folder, entry, attributeMask)) {
      return dos::kOk;
    }
  }
  return dos::kNoMoreFiles;
}

DosCode LinuxDosFiles::OpenForReading(std::string_view name, int& handle) {
  handle = -1;
  // A backup that waits for its name is read where it waits, in the
  // folder that the claim holds open.
  if (LinuxFileState::Claim* claim = state_.ClaimOfBackup(name)) {
    if (claim->backupReader.IsOpen()) {
      handle = claim->backupReader.Release();
      return dos::kOk;
    }
    return OpenChecked(claim->backup.entry, O_RDONLY, handle, claim->folderFd.Get());
  }
  dospath::Location loc = state_.LocateFile(name);
  if (loc.code != dos::kOk) return loc.code;
  // A direct name is opened where it was found: it has no link to follow.
  if (loc.existing && loc.Direct()) return OpenChecked(loc.Path(), O_RDONLY, handle);
  dospath::RealEntry file = dospath::Resolve(loc, UpperCaseCopy(loc.part));
  if (file.code != dos::kOk) return file.code;
  if (!file.exists) return dos::kFileNotFound;
  return OpenChecked(file.Path(), O_RDONLY, handle);
}

DosCode LinuxDosFiles::CreateForWriting(std::string_view name, int& handle) {
  handle = -1;
  dospath::RealEntry file = state_.Resolve(name);
  if (file.code != dos::kOk) return file.code;
  bool fresh = false;
  DosCode code = EmptyInPlace(file, fresh);
  if (code != dos::kOk) return code;
  // A new file never follows whatever may have been put at its name.
  return OpenChecked(file.Path(), O_WRONLY | O_CREAT | (fresh ? O_EXCL : O_TRUNC), handle);
}

DosCode LinuxDosFiles::ReadFile(int handle, char* buffer, int size, int& got) {
  ssize_t n = -1;
  do {
    n = syscalls::Calls().read(handle, buffer, static_cast<size_t>(size));
  } while (n < 0 && errno == EINTR);
  got = n < 0 ? 0 : static_cast<int>(n);
  return n < 0 ? dos::kDiskReadError : dos::kOk;
}

DosCode LinuxDosFiles::WriteFile(int handle, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = syscalls::Calls().write(handle, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a full disk, a size limit, an I/O error
    written += static_cast<std::size_t>(n);
  }
  if (written == bytes.size()) return dos::kOk;
  // What got through after its last whole line is cut off again, so that
  // the file ends after a whole line: the offset has moved by just what got
  // through, so the place is known without asking for it before every write.
  const std::size_t lineEnd = bytes.substr(0, written).rfind(dos::kLineEnd);
  const std::size_t whole = lineEnd == std::string_view::npos ? 0 : lineEnd + dos::kLineEnd.size();
  if (written > whole) {
    const off_t end = lseek(handle, 0, SEEK_CUR);
    const off_t cut = end - static_cast<off_t>(written - whole);
    if (end >= 0 && syscalls::Calls().ftruncate(handle, cut) == 0) {
      (void)lseek(handle, cut, SEEK_SET);
    }
  }
  return dos::kDiskWriteError;
}

DosCode LinuxDosFiles::CloseFile(int handle) {
  // A new version closed without being put in place stays its claim's, to
  // go with it; its handle is gone.
  if (LinuxFileState::Claim* claim = state_.ClaimOfHandle(handle)) {
    static_cast<void>(claim->replacement.Release());  // closed here, as the handle
  }
  // On Linux the descriptor is gone even when close reports EINTR.
  if (syscalls::Calls().close(handle) == 0 || errno == EINTR) return dos::kOk;
  return SystemResult(false);
}

DosCode LinuxDosFiles::DeleteFile(std::string_view name) {
  dospath::Location loc = state_.LocateFile(name);
  if (loc.code != dos::kOk) return loc.code;
  dospath::RealEntry file = dospath::Resolve(loc, loc.part);
  if (file.code != dos::kOk) return file.code;
  if (!loc.existing) return dos::kFileNotFound;
  struct stat st {};
  if (dospath::StatFollowed(file, st) && IsReadOnlyFile(st)) return dos::kAccessDenied;
  return syscalls::Calls().unlinkat(AT_FDCWD, loc.Path().c_str(), 0) == 0 ? dos::kOk
                                                                          : SystemResult(false);
}
