#include "platform/dos_files/descriptor.h"

#include <cerrno>

#include "platform/dos_files/system_calls.h"

bool Descriptor::Close() {
  if (fd_ < 0) return true;
  const int saved = errno;
  if (syscalls::Calls().close(std::exchange(fd_, -1)) == 0 || errno == EINTR) {
    errno = saved;
    return true;
  }
  return false;
}

Descriptor::~Descriptor() {
  const int saved = errno;
  static_cast<void>(Close());
  errno = saved;
}
