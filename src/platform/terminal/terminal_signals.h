// The signals that the terminal backend answers: every one that would end
// the process (but SIGKILL and SIGSTOP), and those of the terminal. Most
// handlers only note a signal in a pipe that the backend's one wait
// watches; the wait then acts: a resize repaints, a continue after a stop
// enters raw mode again and repaints, and a terminating signal ends the
// program through the usual way out (files put back, modes restored,
// status 128 plus the signal). A fault, or the processor limit, is handled
// in the handler itself: the fault hook runs (the program's entry gives
// the one that puts back a file being rewritten), the modes are restored
// and the signal raised again. A stop from outside restores the
// modes before the process stops.
#pragma once

#include <string>

namespace term_signals {

// What a fault's handler does first; it must be safe in a signal
// handler. Set before Install; none by default.
void SetFaultHook(void (*hook)());
// The self-pipe and the handlers; false with a reason.
bool Install(std::string& error);
// Puts back the handlers found at Install and closes the pipe.
void Uninstall();
// The read end of the pipe, for poll.
int PipeFd();

struct Pending {
  int terminating = 0;  // the first terminating signal, 0 for none
  bool resized = false;
  bool continued = false;
};
// Takes what the handlers have noted since the last call.
Pending Take();

}  // namespace term_signals
