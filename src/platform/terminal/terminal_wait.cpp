#include "platform/terminal/terminal_wait.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_signals.h"

namespace {

constexpr char kCtrlC = 3;
constexpr int kInterruptStatus = 255;

}  // namespace

TerminalWait::Ready TerminalWait::Wait(int timeoutMs, bool watchStdin, bool watchStdout) {
  frames_.WritePending();
  const short terminalEvents =
      static_cast<short>(POLLIN | (frames_.Unwritten() == 0 ? 0 : POLLOUT));
  struct pollfd fds[4] = {{tty::Fd(), terminalEvents, 0}, {term_signals::PipeFd(), POLLIN, 0}};
  nfds_t count = 2;
  const nfds_t stdinAt = count;
  if (watchStdin) fds[count++] = {STDIN_FILENO, POLLIN, 0};
  const nfds_t stdoutAt = count;
  if (watchStdout) fds[count++] = {STDOUT_FILENO, POLLOUT, 0};
  int ready = poll(fds, count, Timeout(timeoutMs));
  Ready result;
  if (ready < 0 || fds[1].revents != 0) result.repaint = ActOnSignals();
  if (ready >= 0) drained_ = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0;
  if (ready > 0) {
    if ((fds[0].revents & POLLOUT) != 0) frames_.WritePending();
    if (!drained_) ReadTerminal();
    result.stdinReady = watchStdin && fds[stdinAt].revents != 0;
    result.stdoutReady = watchStdout && fds[stdoutAt].revents != 0;
  }
  ExpireHeldBytes();
  return result;
}

KeyStroke TerminalWait::TakeKey() {
  KeyStroke key = keys_.front();
  keys_.pop_front();
  return key;
}

// Bytes held by the decoder wait no longer than their deadline.
int TerminalWait::Timeout(int timeoutMs) const {
  const std::optional<std::int64_t> due = decoder_.Deadline();
  if (!due) return timeoutMs;
  std::int64_t left = std::max<std::int64_t>(0, *due - tty::NowMs());
  return timeoutMs < 0 ? static_cast<int>(left) : std::min(timeoutMs, static_cast<int>(left));
}

void TerminalWait::ReadTerminal() {
  char buffer[256];
  ssize_t n = read(tty::Fd(), buffer, sizeof buffer);
  // A read that fills the buffer may have left keys waiting.
  drained_ = n < static_cast<ssize_t>(sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // A terminal that has gone is a hangup.
  if (n <= 0) throw ProgramExit{128 + SIGHUP, "", ""};
  if (std::memchr(buffer, kCtrlC, static_cast<std::size_t>(n)) != nullptr) {
    throw ProgramExit{kInterruptStatus, "", ""};
  }
  decoder_.Feed({buffer, static_cast<std::size_t>(n)}, tty::NowMs());
  TakeDecodedKeys();
}

// True when the terminal must be painted afresh.
bool TerminalWait::ActOnSignals() {
  term_signals::Pending pending = term_signals::Take();
  if (pending.terminating != 0) throw ProgramExit{128 + pending.terminating, "", ""};
  if (pending.continued) {
    std::string ignored;
    tty::EnterRaw(ignored);
  }
  return pending.continued || pending.resized;
}

void TerminalWait::ExpireHeldBytes() {
  if (!decoder_.Holding()) return;
  decoder_.ExpireIfDue(tty::NowMs());
  TakeDecodedKeys();
}

// A refused key is answered by the bell, with the screen's output.
void TerminalWait::TakeDecodedKeys() {
  while (decoder_.HasEvent()) {
    KeyEvent event = decoder_.TakeEvent();
    if (event.kind == KeyEvent::Kind::Refused) {
      frames_.Queue(std::string_view(&seq::kBell, 1));
    } else {
      keys_.push_back(event.key);
    }
  }
}
