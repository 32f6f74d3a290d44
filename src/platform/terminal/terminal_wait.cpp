// The terminal backend's one wait, and all that waits in it: keys, the
// menu's poll, the pause, redirected standard input, standard output, and
// output that the terminal cannot take yet. Every wait watches the
// terminal and the signal pipe, so that Ctrl-C and signals act wherever
// the program waits, and none wakes without a reason.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/dos_files.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_signals.h"

namespace {

constexpr char kCtrlC = 3;
constexpr int kInterruptStatus = 255;
constexpr std::size_t kStdinBufferSize = 4096;
// More than this queued for the terminal, and the program waits for it to
// read: a terminal that reads takes this much at once.
constexpr std::size_t kMostQueued = 16384;
// At the end, a terminal that takes nothing for this long is given up.
constexpr int kExitDrainMs = 200;
// Standard output is written in pieces that fit once poll says it can
// take more (the bell is one byte).
constexpr std::size_t kStdoutPiece = PIPE_BUF;
// The pause sleeps at most this long at once, so that a clock set meanwhile
// is seen within a second.
constexpr std::int64_t kLongestIdleMs = 1000;

std::int64_t NowMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// --- output ---

void TerminalPlatform::Queue(std::string_view bytes) {
  if (hungUp_ || bytes.empty()) return;
  queue_.emplace_back(bytes);
  queuedBytes_ += bytes.size();
  WritePending();
}

void TerminalPlatform::WritePending() {
  while (!queue_.empty()) {
    std::string_view left = std::string_view(queue_.front()).substr(frontWritten_);
    long n = tty::WriteSome(left);
    if (n == 0) return;  // the terminal takes more when poll says so
    if (n < 0) {
      // A terminal that fails has hung up; the next wait ends the program.
      hungUp_ = true;
      DropQueue();
      return;
    }
    frontWritten_ += static_cast<std::size_t>(n);
    queuedBytes_ -= static_cast<std::size_t>(n);
    if (frontWritten_ == queue_.front().size()) {
      queue_.pop_front();
      frontWritten_ = 0;
    }
  }
}

// What waits is dropped but the rest of a piece begun: the terminal never
// sees half a sequence followed by another.
void TerminalPlatform::DropUnstarted() {
  std::size_t keep = frontWritten_ > 0 ? 1 : 0;
  while (queue_.size() > keep) {
    queuedBytes_ -= queue_.back().size();
    queue_.pop_back();
  }
}

void TerminalPlatform::DropQueue() {
  queue_.clear();
  queuedBytes_ = 0;
  frontWritten_ = 0;
}

void TerminalPlatform::KeepQueueShort() {
  while (queuedBytes_ > kMostQueued) Wait(-1, false, false);
}

void TerminalPlatform::DrainQueue() {
  std::int64_t lastTaken = NowMs();
  while (!queue_.empty() && !hungUp_) {
    int left = static_cast<int>(lastTaken + kExitDrainMs - NowMs());
    if (left <= 0) return;
    struct pollfd out {
      tty::Fd(), POLLOUT, 0
    };
    poll(&out, 1, left);
    std::size_t before = queuedBytes_;
    WritePending();
    if (queuedBytes_ < before) lastTaken = NowMs();
  }
}

// --- what waits ---

KeyStroke TerminalPlatform::WaitForKey() {
  Render();
  while (keys_.empty()) Wait(-1, false, false);
  KeyStroke key = keys_.front();
  keys_.pop_front();
  return key;
}

// The menu polls in a tight loop; each poll sleeps until a key, a signal
// or a resize could change its answer.
bool TerminalPlatform::KeyWaiting() {
  Render();
  if (keys_.empty()) Wait(-1, false, false);
  return !keys_.empty();
}

// The pause's target is a time of day; the wait ends when a reading of the
// clock may be past it (or midnight has come), or something else came.
void TerminalPlatform::IdleUntil(std::int32_t targetMillisOfDay) {
  Render();
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
  GetTimeOfDay(hours, minutes, seconds, hundredths);
  const std::int64_t now = ((hours * 60LL + minutes) * 60 + seconds) * 1000 + hundredths * 10LL;
  std::int64_t ms =
      std::clamp<std::int64_t>(FirstReadingPast(targetMillisOfDay) - now, 0, kLongestIdleMs);
  Wait(static_cast<int>(ms), false, false);
}

int TerminalPlatform::ReadStdinByte() {
  if (stdinPos_ < stdinBuffer_.size()) return static_cast<unsigned char>(stdinBuffer_[stdinPos_++]);
  if (stdinEnded_) return kStdinEnded;
  Render();
  stdinBuffer_.resize(kStdinBufferSize);
  for (;;) {
    if (!Wait(-1, true, false).stdinReady) continue;
    ssize_t n = read(STDIN_FILENO, stdinBuffer_.data(), stdinBuffer_.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      stdinBuffer_.clear();
      stdinEnded_ = n == 0;
      return n == 0 ? kStdinEnded : kStdinFailed;
    }
    stdinBuffer_.resize(static_cast<std::size_t>(n));
    stdinPos_ = 1;
    return static_cast<unsigned char>(stdinBuffer_[0]);
  }
}

// While the program runs, standard output (the bell) waits in the one wait
// until it can take a piece; after the end, main's message goes at once.
int TerminalPlatform::WriteStdout(std::string_view bytes) {
  while (!bytes.empty()) {
    if (open_ && !Wait(-1, false, true).stdoutReady) continue;
    ssize_t n = write(STDOUT_FILENO, bytes.data(), std::min(bytes.size(), kStdoutPiece));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return dos::kDiskWriteError;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return dos::kOk;
}

// --- the wait ---

TerminalPlatform::Ready TerminalPlatform::Wait(int timeoutMs, bool watchStdin, bool watchStdout) {
  const short terminalEvents = static_cast<short>(POLLIN | (queue_.empty() ? 0 : POLLOUT));
  struct pollfd fds[4] = {{tty::Fd(), terminalEvents, 0}, {term_signals::PipeFd(), POLLIN, 0}};
  nfds_t count = 2;
  const nfds_t stdinAt = count;
  if (watchStdin) fds[count++] = {STDIN_FILENO, POLLIN, 0};
  const nfds_t stdoutAt = count;
  if (watchStdout) fds[count++] = {STDOUT_FILENO, POLLOUT, 0};
  int ready = poll(fds, count, WaitTimeout(timeoutMs));
  Ready result;
  if (ready < 0 || fds[1].revents != 0) ActOnSignals();
  if (ready > 0) {
    if ((fds[0].revents & POLLOUT) != 0) WritePending();
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadTerminal();
    result.stdinReady = watchStdin && fds[stdinAt].revents != 0;
    result.stdoutReady = watchStdout && fds[stdoutAt].revents != 0;
  }
  ExpireHeldBytes();
  return result;
}

// A sequence begun waits no longer than the ESC wait for its next byte.
int TerminalPlatform::WaitTimeout(int timeoutMs) const {
  if (!decoder_.Holding()) return timeoutMs;
  std::int64_t left = std::max<std::int64_t>(0, heldSince_ + escapeMs_ - NowMs());
  return timeoutMs < 0 ? static_cast<int>(left) : std::min(timeoutMs, static_cast<int>(left));
}

void TerminalPlatform::ReadTerminal() {
  char buffer[256];
  ssize_t n = read(tty::Fd(), buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // A terminal that has gone is a hangup.
  if (n <= 0) throw ProgramExit{128 + SIGHUP, ""};
  if (std::memchr(buffer, kCtrlC, static_cast<std::size_t>(n)) != nullptr) {
    throw ProgramExit{kInterruptStatus, ""};
  }
  decoder_.Feed({buffer, static_cast<std::size_t>(n)});
  heldSince_ = NowMs();
  TakeDecodedKeys();
}

void TerminalPlatform::ActOnSignals() {
  term_signals::Pending pending = term_signals::Take();
  if (pending.terminating != 0) throw ProgramExit{128 + pending.terminating, ""};
  if (pending.continued) {
    std::string ignored;
    tty::EnterRaw(ignored);
  }
  if (pending.continued || pending.resized) Repaint();
}

void TerminalPlatform::ExpireHeldBytes() {
  if (!decoder_.Holding() || NowMs() - heldSince_ < escapeMs_) return;
  decoder_.Expire();
  TakeDecodedKeys();
}

void TerminalPlatform::TakeDecodedKeys() {
  while (decoder_.HasEvent()) {
    KeyEvent event = decoder_.TakeEvent();
    if (event.kind == KeyEvent::Kind::Refused) {
      Beep();
    } else {
      keys_.push_back(event.key);
    }
  }
}
