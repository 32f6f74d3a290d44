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
// What the terminal has taken leaves the buffer a batch at a time; past
// the most unwritten, a frame of input taken ahead is left out.
constexpr std::size_t kWriteBatch = 32768;
constexpr std::size_t kMostQueued = 4 * kWriteBatch;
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

// Frames wait in one buffer and go out together, in as few writes as the
// terminal takes: at the next wait, or once a batch has gathered.
void TerminalPlatform::Queue(std::string_view bytes) {
  if (hungUp_ || bytes.empty()) return;
  out_.append(bytes);
  frameEnds_.push_back(out_.size());
}

std::size_t TerminalPlatform::QueuedBytes() const { return out_.size() - written_; }

void TerminalPlatform::WritePending() {
  while (written_ < out_.size()) {
    long n = tty::WriteSome(std::string_view(out_).substr(written_));
    if (n == 0) {
      ForgetWritten();
      return;  // the terminal takes more when poll says so
    }
    if (n < 0) {
      // A terminal that fails has hung up; the next wait ends the program.
      hungUp_ = true;
      DropQueue();
      return;
    }
    written_ += static_cast<std::size_t>(n);
  }
  DropQueue();  // all of it written
}

// What the terminal has taken leaves the buffer once it comes to a batch,
// so that a terminal that keeps a little behind does not make it grow.
void TerminalPlatform::ForgetWritten() {
  if (written_ < kWriteBatch) return;
  out_.erase(0, written_);
  std::size_t kept = 0;
  for (std::size_t end : frameEnds_) {
    if (end > written_) frameEnds_[kept++] = end - written_;
  }
  frameEnds_.resize(kept);
  written_ = 0;
}

// What waits is dropped but the rest of a frame begun: the terminal never
// sees half a sequence followed by another.
void TerminalPlatform::DropUnstarted() {
  std::size_t keep = 0;
  for (std::size_t end : frameEnds_) {
    if (written_ > 0 && end >= written_) {
      keep = end;
      break;
    }
  }
  if (keep <= written_) {
    DropQueue();
    return;
  }
  out_.resize(keep);
  while (!frameEnds_.empty() && frameEnds_.back() > keep) frameEnds_.pop_back();
}

void TerminalPlatform::DropQueue() {
  out_.clear();
  written_ = 0;
  frameEnds_.clear();
}

void TerminalPlatform::DrainQueue() {
  std::int64_t lastTaken = NowMs();
  while (QueuedBytes() > 0 && !hungUp_) {
    int left = static_cast<int>(lastTaken + kExitDrainMs - NowMs());
    if (left <= 0) return;
    struct pollfd out {
      tty::Fd(), POLLOUT, 0
    };
    poll(&out, 1, left);
    std::size_t before = QueuedBytes();
    WritePending();
    if (QueuedBytes() < before) lastTaken = NowMs();
  }
}

// --- what waits ---

// A key already typed is taken without a frame; the screen goes out when
// the terminal has sent nothing more (a real wait), or once it has been
// held back too long while keys keep coming.
KeyStroke TerminalPlatform::WaitForKey() {
  if (keys_.empty() && !terminalDrained_) Wait(0, false, false);
  if (keys_.empty()) {
    Render();
    while (keys_.empty()) Wait(-1, false, false);
  } else {
    RenderIfHeldTooLong();
  }
  KeyStroke key = keys_.front();
  keys_.pop_front();
  return key;
}

// Shows the screen and takes in what the terminal has sent so far, without
// waiting.
bool TerminalPlatform::KeyWaiting() {
  Render();
  if (keys_.empty()) Wait(0, false, false);
  return !keys_.empty();
}

// The pause's target is a time of day; the wait ends when a reading of the
// clock may be past it (or midnight has come), or something else came.
// Keys typed meanwhile wait for the next read.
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

// Asked once for each change at most: the clock is read for the first
// input taken after something was drawn. A due frame goes out at once, as
// far as the terminal takes it, and the wait of no time that sends it also
// acts on signals and keys that came meanwhile. While a whole batch waits
// unwritten, the frame is left out and the next brings its changes too: a
// terminal slower than the program gets fewer frames, not a growing queue.
void TerminalPlatform::RenderIfHeldTooLong() {
  if (!dirty_ || heldLooked_) return;
  heldLooked_ = true;
  const std::int64_t now = NowMs();
  if (heldSinceMs_ < 0) heldSinceMs_ = now;
  if (now - heldSinceMs_ < frameMs_) return;
  if (QueuedBytes() < kMostQueued) Render();
  Wait(0, false, false);
}

// An answer of redirected input already read is taken without a frame, as
// a key typed ahead is.
int TerminalPlatform::ReadStdinByte() {
  if (stdinPos_ < stdinBuffer_.size()) {
    RenderIfHeldTooLong();
    return static_cast<unsigned char>(stdinBuffer_[stdinPos_++]);
  }
  if (stdinEnded_) return kStdinEnded;
  return RefillStdin();
}

// A read that filled the buffer may have left more waiting: that is taken
// without a frame too. Otherwise (and at the first read, when nothing
// tells yet) the screen goes out before the wait for more.
int TerminalPlatform::RefillStdin() {
  bool ready = stdinMayWait_ && Wait(0, true, false).stdinReady;
  if (!ready) Render();
  stdinBuffer_.resize(kStdinBufferSize);
  for (;;) {
    if (!ready && !Wait(-1, true, false).stdinReady) continue;
    ready = false;
    ssize_t n = read(STDIN_FILENO, stdinBuffer_.data(), stdinBuffer_.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      stdinBuffer_.clear();
      stdinEnded_ = n == 0;
      return n == 0 ? kStdinEnded : kStdinFailed;
    }
    stdinMayWait_ = static_cast<std::size_t>(n) == stdinBuffer_.size();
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
  WritePending();
  const short terminalEvents = static_cast<short>(POLLIN | (QueuedBytes() == 0 ? 0 : POLLOUT));
  struct pollfd fds[4] = {{tty::Fd(), terminalEvents, 0}, {term_signals::PipeFd(), POLLIN, 0}};
  nfds_t count = 2;
  const nfds_t stdinAt = count;
  if (watchStdin) fds[count++] = {STDIN_FILENO, POLLIN, 0};
  const nfds_t stdoutAt = count;
  if (watchStdout) fds[count++] = {STDOUT_FILENO, POLLOUT, 0};
  int ready = poll(fds, count, WaitTimeout(timeoutMs));
  Ready result;
  if (ready < 0 || fds[1].revents != 0) ActOnSignals();
  if (ready >= 0) terminalDrained_ = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0;
  if (ready > 0) {
    if ((fds[0].revents & POLLOUT) != 0) WritePending();
    if (!terminalDrained_) ReadTerminal();
    result.stdinReady = watchStdin && fds[stdinAt].revents != 0;
    result.stdoutReady = watchStdout && fds[stdoutAt].revents != 0;
  }
  ExpireHeldBytes();
  return result;
}

// Bytes held by the decoder wait no longer than their deadline.
int TerminalPlatform::WaitTimeout(int timeoutMs) const {
  const std::optional<std::int64_t> due = decoder_.Deadline();
  if (!due) return timeoutMs;
  std::int64_t left = std::max<std::int64_t>(0, *due - NowMs());
  return timeoutMs < 0 ? static_cast<int>(left) : std::min(timeoutMs, static_cast<int>(left));
}

void TerminalPlatform::ReadTerminal() {
  char buffer[256];
  ssize_t n = read(tty::Fd(), buffer, sizeof buffer);
  // A read that fills the buffer may have left keys waiting.
  terminalDrained_ = n < static_cast<ssize_t>(sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // A terminal that has gone is a hangup.
  if (n <= 0) throw ProgramExit{128 + SIGHUP, "", ""};
  if (std::memchr(buffer, kCtrlC, static_cast<std::size_t>(n)) != nullptr) {
    throw ProgramExit{kInterruptStatus, "", ""};
  }
  decoder_.Feed({buffer, static_cast<std::size_t>(n)}, NowMs());
  TakeDecodedKeys();
}

void TerminalPlatform::ActOnSignals() {
  term_signals::Pending pending = term_signals::Take();
  if (pending.terminating != 0) throw ProgramExit{128 + pending.terminating, "", ""};
  if (pending.continued) {
    std::string ignored;
    tty::EnterRaw(ignored);
  }
  if (pending.continued || pending.resized) Repaint();
}

void TerminalPlatform::ExpireHeldBytes() {
  if (!decoder_.Holding()) return;
  decoder_.ExpireIfDue(NowMs());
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
