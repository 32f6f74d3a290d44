// The controlling terminal itself: opening /dev/tty, its size, its modes
// (raw while the program runs, saved ones restored on every way out) and
// complete writes. One per process; the signal handlers restore its modes
// through RestoreModes, which is safe to call from a handler.
#pragma once

#include <string>
#include <string_view>

namespace tty {

// Opens /dev/tty and saves its modes; false with a reason otherwise.
bool Open(std::string& error);
int Fd();
// The terminal's size now; false when it does not say (0 for unknown).
bool Size(int& rows, int& columns);
// Raw input (no echo, no line editing, no signals from keys, 8-bit) and no
// output processing. False with a reason when the modes cannot be set.
bool EnterRaw(std::string& error);
// Puts back the modes saved at Open; async-signal-safe.
void RestoreModes();
void Close();

// Writes every byte, through short writes and interruptions; false when
// the descriptor fails.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tty
