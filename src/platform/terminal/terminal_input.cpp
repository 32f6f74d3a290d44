// The terminal backend's waits: keys, the pause, redirected standard input.
// Every wait watches the terminal and the signal pipe, so that Ctrl-C and
// signals act wherever the program waits.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_signals.h"

namespace {

// The menu's key poll answers "no key" after this long, so that its loop
// does not spin.
constexpr int kKeyPollMs = 10;
// Raw mode clears ISIG, so Ctrl-C arrives as this byte and not as SIGINT.
constexpr char kCtrlC = 3;
constexpr int kInterruptStatus = 255;
constexpr std::size_t kStdinBufferSize = 4096;

// The monotonic clock keeps a deadline right when the time of day is set meanwhile.
std::int64_t NowMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// A Wait may end without a key, after a resize or a refused sequence for example, hence the loop.
KeyStroke TerminalPlatform::WaitForKey() {
  Flush();
  while (keys_.empty()) Wait(-1, false);
  KeyStroke key = keys_.front();
  keys_.pop_front();
  return key;
}

bool TerminalPlatform::KeyWaiting() {
  Flush();
  if (keys_.empty()) Wait(kKeyPollMs, false);
  return !keys_.empty();
}

// Waits at least once, even for 0 or a negative time, so that signals and Ctrl-C are still seen. A
// key ends a Wait early but stays queued, and the loop waits out the rest.
void TerminalPlatform::IdleWait(int milliseconds) {
  Flush();
  const std::int64_t end = NowMs() + std::max(0, milliseconds);
  std::int64_t left = 0;
  do {
    Wait(static_cast<int>(std::max<std::int64_t>(0, end - NowMs())), false);
    left = end - NowMs();
  } while (left > 0);
}

int TerminalPlatform::ReadStdinByte() {
  if (stdinPos_ < stdinBuffer_.size()) return static_cast<unsigned char>(stdinBuffer_[stdinPos_++]);
  if (stdinEnded_) return kStdinEnded;
  Flush();
  stdinBuffer_.resize(kStdinBufferSize);
  for (;;) {
    // False means that something other than standard input ended the wait.
    if (!Wait(-1, true)) continue;
    ssize_t n = read(STDIN_FILENO, stdinBuffer_.data(), stdinBuffer_.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      stdinBuffer_.clear();
      // The end is remembered and later calls return it at once; after a failure the next call
      // reads again.
      stdinEnded_ = n == 0;
      return n == 0 ? kStdinEnded : kStdinFailed;
    }
    stdinBuffer_.resize(static_cast<std::size_t>(n));
    // Byte 0 is returned here, so the next call starts at 1.
    stdinPos_ = 1;
    return static_cast<unsigned char>(stdinBuffer_[0]);
  }
}

bool TerminalPlatform::Wait(int timeoutMs, bool watchStdin) {
  struct pollfd fds[3] = {
      {tty::Fd(), POLLIN, 0}, {term_signals::PipeFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  int ready = poll(fds, watchStdin ? 3 : 2, WaitTimeout(timeoutMs));
  // Signals come first: a terminating one throws before more input is read. A failed poll, as when
  // a signal interrupts it, leaves revents at 0, so the pipe is checked in that case too.
  if (ready < 0 || fds[1].revents != 0) ActOnSignals();
  // Any event counts, since poll reports a hangup unasked and the read then finds it.
  if (ready > 0 && fds[0].revents != 0) ReadTerminal();
  // Expiry is judged after the read, so bytes that have just arrived can still complete a held
  // sequence.
  ExpireHeldBytes();
  return watchStdin && ready > 0 && fds[2].revents != 0;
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
  // Ctrl-C acts wherever it stands among the bytes read, and keys read along with it are dropped.
  if (std::memchr(buffer, kCtrlC, static_cast<std::size_t>(n)) != nullptr) {
    throw ProgramExit{kInterruptStatus, ""};
  }
  decoder_.Feed({buffer, static_cast<std::size_t>(n)});
  // The ESC wait runs from the latest read, not from the first byte of the sequence.
  heldSince_ = NowMs();
  TakeDecodedKeys();
}

void TerminalPlatform::ActOnSignals() {
  term_signals::Pending pending = term_signals::Take();
  if (pending.terminating != 0) throw ProgramExit{128 + pending.terminating, ""};
  if (pending.continued) {
    std::string ignored;
    // The modes may have changed while the program was stopped; they are set before Repaint, whose
    // output counts on them.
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
