#include "platform/terminal/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace tty {
namespace {

// Read by the signal handlers: written before they are installed.
int g_fd = -1;
struct termios g_saved;
volatile sig_atomic_t g_haveSaved = 0;

struct termios RawModes(const struct termios& saved) {
  struct termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

bool Open(std::string& error) {
  // Our own open file description: making it non-blocking touches no one
  // else's descriptor of the terminal.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error =
        std::string("no controlling terminal to draw on (/dev/tty: ") + std::strerror(errno) + ")";
    return false;
  }
  if (tcgetattr(fd, &g_saved) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    close(fd);
    return false;
  }
  g_fd = fd;
  g_haveSaved = 1;
  return true;
}

int Fd() { return g_fd; }

bool Size(int& rows, int& columns) {
  struct winsize ws {};
  if (g_fd < 0 || ioctl(g_fd, TIOCGWINSZ, &ws) != 0) return false;
  rows = ws.ws_row;
  columns = ws.ws_col;
  return true;
}

// Modes change at once: output already written has been processed by the
// old ones, and waiting for a terminal to drain it could hang a handler.
bool EnterRaw(std::string& error) {
  struct termios raw = RawModes(g_saved);
  while (tcsetattr(g_fd, TCSANOW, &raw) != 0) {
    if (errno == EINTR) continue;
    error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void RestoreModes() {
  if (g_fd < 0 || !g_haveSaved) return;
  int saved = errno;
  while (tcsetattr(g_fd, TCSANOW, &g_saved) != 0 && errno == EINTR) {
  }
  errno = saved;
}

void Close() {
  g_haveSaved = 0;
  int fd = g_fd;
  g_fd = -1;
  if (fd >= 0) close(fd);
}

long WriteSome(std::string_view bytes) {
  for (;;) {
    ssize_t n = write(g_fd, bytes.data(), bytes.size());
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

void WriteNow(const char* bytes, std::size_t length) {
  int saved = errno;
  if (g_fd >= 0 && write(g_fd, bytes, length) < 0) {
    // Nothing more can be done from a handler.
  }
  errno = saved;
}

std::int64_t NowMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace tty
