// The signals that the terminal backend answers. Handlers only note a
// signal in a pipe that the backend's waits watch; the waits then act:
// a resize repaints, a continue after a stop enters raw mode again and
// repaints, and a terminating signal ends the program through the usual
// way out. A fatal signal restores the terminal's modes and is raised
// again; a stop from outside restores them before the process stops.
#pragma once

#include <string>

namespace term_signals {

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
