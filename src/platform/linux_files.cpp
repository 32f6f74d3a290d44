// First cut of the file services: plain POSIX calls on the names as given.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/linux_platform.h"

// Only 0 maps to kOk; an errno without a case, such as ELOOP, becomes kAccessDenied, so a failure
// still reaches the caller as one.
int DosCodeFromErrno(int err) {
  switch (err) {
    case 0: return dos::kOk;
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case EXDEV: return dos::kNotSameDevice;
    case EEXIST: return dos::kFileExists;
    default: return dos::kAccessDenied;
  }
}

bool LinuxPlatform::FindFirst(std::string_view name, int) {
  // Tests existence alone, so a folder counts as found, while a link to nothing does not.
  return access(std::string(name).c_str(), F_OK) == 0;
}

int LinuxPlatform::OpenForReading(std::string_view name, int& handle) {
  // The view may lack a terminating null, hence the std::string copy; on failure `handle` is left
  // at -1.
  handle = open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
  return handle < 0 ? DosCodeFromErrno(errno) : dos::kOk;
}

int LinuxPlatform::CreateForWriting(std::string_view name, int& handle) {
  // O_TRUNC empties an existing file at once, before any write.
  handle = open(std::string(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return handle < 0 ? DosCodeFromErrno(errno) : dos::kOk;
}

int LinuxPlatform::ReadFile(int handle, char* buffer, int size, int& got) {
  ssize_t n = read(handle, buffer, static_cast<size_t>(size));
  // `got` is 0 both at the end of the file and on an error; only the returned code tells them
  // apart.
  got = n < 0 ? 0 : static_cast<int>(n);
  return n < 0 ? dos::kDiskReadError : dos::kOk;
}

int LinuxPlatform::WriteFile(int handle, std::string_view bytes) {
  ssize_t n = write(handle, bytes.data(), bytes.size());
  // A partial write, say 300 of 512 bytes, returns kDiskWriteError although those 300 were
  // written.
  return n == static_cast<ssize_t>(bytes.size()) ? dos::kOk : dos::kDiskWriteError;
}

int LinuxPlatform::CloseFile(int handle) {
  return close(handle) == 0 ? dos::kOk : DosCodeFromErrno(errno);
}

int LinuxPlatform::RenameFile(std::string_view from, std::string_view to) {
  // An existing `to` is replaced without an error; a move across file systems fails with EXDEV,
  // giving kNotSameDevice.
  return std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0
             ? dos::kOk
             : DosCodeFromErrno(errno);
}

int LinuxPlatform::DeleteFile(std::string_view name) {
  return unlink(std::string(name).c_str()) == 0 ? dos::kOk : DosCodeFromErrno(errno);
}
