// The system calls that the file services make, in one table: the real
// calls unless a test has put another in an entry's place (one entry at a
// time, for as long as its scope lasts), so that the services' own code,
// with its flushes, renames and links, is what the tests run.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace syscalls {

struct Table {
  int (*openat)(int folderFd, const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*ftruncate)(int fd, off_t size);
  int (*fsync)(int fd);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  // renameat2 with RENAME_NOREPLACE: never over an existing name.
  int (*renameNoReplace)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*unlinkat)(int folderFd, const char* path, int flags);
  int (*flock)(int fd, int operation);
  int (*fchown)(int fd, uid_t uid, gid_t gid);
  int (*fchmod)(int fd, mode_t mode);
};

// The table the services call through.
Table& Calls();
// The real calls, whatever the table holds.
const Table& RealCalls();

}  // namespace syscalls
