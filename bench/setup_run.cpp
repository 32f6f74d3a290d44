#include "setup_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace {

bool WriteWhole(int fd, std::string_view bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

bool BareRewrite(int folderFd) {
  char buffer[512];
  const int old = openat(folderFd, kConfigFile, O_RDONLY | O_CLOEXEC);
  const bool gotOld = old >= 0 && read(old, buffer, sizeof buffer) > 0;
  if (old >= 0) close(old);
  const int fresh = openat(folderFd, ".new", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fresh < 0) return false;
  const bool written = gotOld && WriteWhole(fresh, kConfig) && fsync(fresh) == 0;
  return close(fresh) == 0 && written && linkat(folderFd, kConfigFile, folderFd, ".bak", 0) == 0 &&
         renameat(folderFd, ".new", folderFd, kConfigFile) == 0 &&
         renameat(folderFd, ".bak", folderFd, kBackupOfConfig) == 0 && fsync(folderFd) == 0;
}
