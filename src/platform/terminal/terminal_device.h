// The controlling terminal itself: opening /dev/tty, its size, its modes
// (raw while the program runs, saved ones restored on every way out) and
// writes that never wait. One per process; the signal handlers restore its
// modes through RestoreModes and write through WriteNow, which are safe to
// call from a handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tty {

// Opens /dev/tty, non-blocking, and saves its modes; false with a reason
// otherwise.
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

// One write of as much as the terminal takes now: the count written, 0
// when it takes nothing now, -1 when it has failed (hung up).
long WriteSome(std::string_view bytes);
// One write from a signal handler, whatever the terminal takes of it.
void WriteNow(const char* bytes, std::size_t length);

// The monotonic clock in milliseconds, by which the waits' deadlines run.
std::int64_t NowMs();

}  // namespace tty
