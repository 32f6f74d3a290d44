#include "pty_drain.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void StartProgram(int slave, const std::string& folder, const std::string& stdinFile,
                               const std::vector<std::string>& argv, bool raw,
                               const Environment& env) {
  if (raw) {
    // The modes the program sets for itself: no output processing.
    struct termios modes {};
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);
  }
  if (login_tty(slave) != 0) _exit(126);
  int in = open(stdinFile.c_str(), O_RDONLY);
  if (in < 0 || dup2(in, STDIN_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(126);
  close(in);
  setenv("TERM", "xterm", 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

int MillisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Never negative, as poll would take that as a wait without end.
  return static_cast<int>(std::max<long>(0, left.count()));
}

}  // namespace

DrainedRun::DrainedRun(const std::string& folder, const std::string& stdinFile,
                       std::vector<std::string> arguments, const Environment& env,
                       const std::vector<std::string>& wrapper) {
  arguments.insert(arguments.begin(), BRINDSET_BINARY);
  arguments.insert(arguments.begin(), wrapper.begin(), wrapper.end());
  Start(folder, stdinFile, arguments, false, env);
}

DrainedRun DrainedRun::Other(const std::string& folder, const std::vector<std::string>& command) {
  DrainedRun run;
  run.Start(folder, "/dev/null", command, true);
  return run;
}

// The source is left with no terminal and no child, so its destructor neither closes nor kills
// what has moved here.
DrainedRun::DrainedRun(DrainedRun&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      bytes_(other.bytes_) {}

std::string DrainedRun::TakeCaptured() {
  capturing_ = false;
  return std::exchange(captured_, {});
}

void DrainedRun::Start(const std::string& folder, const std::string& stdinFile,
                       const std::vector<std::string>& argv, bool raw, const Environment& env) {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    close(master_);
    StartProgram(slave, folder, stdinFile, argv, raw, env);
  }
  close(slave);
}

DrainedRun::~DrainedRun() {
  // The test on pid_ matters: kill with -1 would signal every process it may reach.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void DrainedRun::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads what has come, waiting up to `timeoutMs` for it; false when the
// terminal has closed (the program has ended) or nothing came.
bool DrainedRun::TakeOutput(int timeoutMs) {
  struct pollfd p {
    master_, POLLIN, 0
  };
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  bytes_ += static_cast<std::size_t>(n);
  if (capturing_) captured_.append(buffer, static_cast<std::size_t>(n));
  if (searched_.empty()) return true;
  std::string window = tail_ + std::string(buffer, static_cast<std::size_t>(n));
  for (std::size_t at = window.find(searched_); at != std::string::npos;
       at = window.find(searched_, at + searched_.size())) {
    ++seen_;
  }
  const std::size_t keep = searched_.size() - 1;
  tail_ = window.size() > keep ? window.substr(window.size() - keep) : window;
  return true;
}

bool DrainedRun::DrainUntilSeen(std::string_view text, int times, int timeoutMs) {
  // The count carries over between waits for the same text, so a caller waiting for the next match
  // asks for 1, then 2.
  if (searched_ != text) {
    searched_ = text;
    tail_.clear();
    seen_ = 0;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (seen_ < times) {
    if (!TakeOutput(MillisLeft(deadline))) return false;
  }
  return true;
}

bool DrainedRun::DrainUntil(const std::function<bool()>& done, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (TakeOutput(1)) continue;
    if (done()) return true;
    if (closed_ || MillisLeft(deadline) == 0) return false;
  }
}

int DrainedRun::DrainUntilExit(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Draining comes before the wait, as a program blocked on its output could not end.
  while (TakeOutput(MillisLeft(deadline))) {
  }
  int status = 0;
  pid_t got = wait4(pid_, &status, WNOHANG, &usage_);
  while (got == 0 && MillisLeft(deadline) > 0) {
    usleep(1000);
    got = wait4(pid_, &status, WNOHANG, &usage_);
  }
  // Out of time: reaped_ stays false and the destructor still has the child to end.
  if (got != pid_) return -1;
  reaped_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
