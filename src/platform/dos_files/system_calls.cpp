#include "platform/dos_files/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace syscalls {
namespace {

int OpenAt(int folderFd, const char* path, int flags, mode_t mode) {
  return ::openat(folderFd, path, flags, mode);
}

int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
  return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return ::linkat(fromFolder, from, toFolder, to, flags);
}

const Table kReal = {OpenAt,  ::close,    ::read,          ::write, ::ftruncate,
                     ::fsync, ::renameat, RenameNoReplace, LinkAt,  ::unlinkat,
                     ::flock, ::fchown,   ::fchmod};

Table g_calls = kReal;

}  // namespace

Table& Calls() { return g_calls; }
const Table& RealCalls() { return kReal; }

}  // namespace syscalls
