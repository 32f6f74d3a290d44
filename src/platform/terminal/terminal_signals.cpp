#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal_device.h"

namespace term_signals {
namespace {

// Every signal whose default action ends the process, but the two that
// cannot be caught, falls in one of these (the real-time signals, which
// end it too, are noted as well).
//
// Noted in the pipe: a terminating signal ends the program at the next
// wait, through the usual way out; SIGWINCH and SIGCONT make it repaint.
constexpr std::array kNoted = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,   SIGUSR2,  SIGALRM,
                               SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGWINCH, SIGCONT};
// A fault, or a limit that will be followed by SIGKILL: the fault hook
// runs, the terminal's modes are restored and the signal raised again,
// from the handler itself.
constexpr std::array kFatal = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU};
// Ignored: a file-size limit shows as a failed write, a closed standard
// output as a failed bell.
constexpr std::array kIgnored = {SIGXFSZ, SIGPIPE};

int g_pipe[2] = {-1, -1};
void (*g_faultHook)() = nullptr;
// The actions found at Install, by signal number; `saved` says which.
struct Previous {
  bool saved = false;
  struct sigaction action;
};
std::array<Previous, NSIG> g_previous;

void NoteSignal(int sig) {
  int saved = errno;
  unsigned char b = static_cast<unsigned char>(sig);
  if (write(g_pipe[1], &b, 1) < 0) {
    // A full pipe already holds enough to act on.
  }
  errno = saved;
}

void FatalSignal(int sig) {
  if (g_faultHook != nullptr) g_faultHook();
  tty::RestoreModes();
  // The shell goes on at the start of a line; a terminal that takes
  // nothing now does not hold the handler up.
  static constexpr char kLineEnd[] = {seq::kCarriageReturn, seq::kLineFeed};
  tty::WriteNow(kLineEnd, sizeof kLineEnd);
  (void)raise(sig);  // the handler is reset: the default action follows
}

// Sets a signal's handler; `previous`, when given, keeps the one before.
bool SetHandler(int sig, void (*handler)(int), int flags, struct sigaction* previous = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return sigaction(sig, &action, previous) == 0;
}

// A stop from outside: the terminal gets its own modes back while the
// shell has it; once continued, the handler is set again and the note of
// a continue makes the backend restore raw mode and repaint. (A process
// group without a shell is not stopped at all; it goes on the same way.)
void StopSignal(int) {
  int saved = errno;
  tty::RestoreModes();
  SetHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  (void)raise(SIGTSTP);
  SetHandler(SIGTSTP, StopSignal, SA_RESTART);
  NoteSignal(SIGCONT);
  errno = saved;
}

void Handle(int sig, void (*handler)(int), int flags) {
  Previous& p = g_previous[static_cast<std::size_t>(sig)];
  p.saved = SetHandler(sig, handler, flags, &p.action);
}

bool OpenPipe(std::string& error) {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  error = std::string("cannot make the signal pipe: ") + std::strerror(errno);
  return false;
}

}  // namespace

void SetFaultHook(void (*hook)()) { g_faultHook = hook; }

bool Install(std::string& error) {
  if (!OpenPipe(error)) return false;
  for (int sig : kNoted) Handle(sig, NoteSignal, SA_RESTART);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, NoteSignal, SA_RESTART);
  for (int sig : kFatal) Handle(sig, FatalSignal, SA_RESETHAND);
  for (int sig : kIgnored) Handle(sig, SIG_IGN, 0);
  Handle(SIGTSTP, StopSignal, SA_RESTART);
  return true;
}

void Uninstall() {
  for (int sig = 1; sig < NSIG; ++sig) {
    Previous& p = g_previous[static_cast<std::size_t>(sig)];
    if (p.saved) sigaction(sig, &p.action, nullptr);
    p.saved = false;
  }
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int PipeFd() { return g_pipe[0]; }

Pending Take() {
  Pending pending;
  unsigned char buffer[64];
  ssize_t n = 0;
  while ((n = read(g_pipe[0], buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      int sig = buffer[i];
      if (sig == SIGWINCH) {
        pending.resized = true;
      } else if (sig == SIGCONT) {
        pending.continued = true;
      } else if (pending.terminating == 0) {
        pending.terminating = sig;
      }
    }
  }
  return pending;
}

}  // namespace term_signals
