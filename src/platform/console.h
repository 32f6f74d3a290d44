// The console the program runs on: the video adapter, the keyboard,
// standard input and output, the environment and the clock. On Linux these
// are our own: the terminal backend for real use, the virtual console for
// tests. Cells are Positions, 0-based as the adapter counts them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

struct KeyStroke {
  std::uint8_t charCode = 0;
  std::uint8_t scanCode = 0;
};

// The program ends: a Q, an operator interrupt (255), a failed halting test
// (its run-time code) or input that has run out for good. Thrown from deep
// inside a dialogue (the command's rewrite puts its files back as it
// passes) and caught by the program entry, which restores the terminal and
// prints `message` (the run time's words, when not empty) on standard
// output and `note` (the program's own) on standard error.
struct ProgramExit {
  int status = 0;
  std::string message;
  std::string note;
};

// The width of the screen; its height is the driver's ScreenRows.
inline constexpr int kScreenColumns = 80;

// A cell of the screen, counted from 0 as the adapter counts (row 0 is
// the top, column 0 the left). Every cursor and cell of the platform, the
// screen driver, the line editor and the dialogues is one; the screen
// driver's DialogueCell alone turns the dialogues' 1-based numbers into it.
struct Position {
  int row = 0;
  int column = 0;
  bool operator==(const Position&) const = default;
};

// What ReadStdinByte gives besides a byte (0 to 255).
inline constexpr int kStdinEnded = -1;
inline constexpr int kStdinFailed = -2;

class Console {
 public:
  virtual ~Console() = default;

  // --- video (page 0) ---
  virtual Position ReadCursor() = 0;
  // The adapter keeps each coordinate in a byte: one below 0 is 255.
  virtual void SetCursorPosition(Position at) = 0;
  // Draws one glyph (any code 0 to 255) at the cursor without moving it.
  virtual void WriteGlyph(std::uint8_t code, std::uint8_t attribute) = 0;
  // Draws a run of glyphs from the cursor rightward along its row, without
  // moving it; those that would fall right of the last column are not
  // drawn.
  virtual void WriteGlyphs(std::string_view codes, std::uint8_t attribute) = 0;
  // Scrolls rows 0..rows-1, columns 0..79 up; 0 lines blanks the window.
  virtual void ScrollWindowUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t rows) = 0;
  // The rows the screen has at start (the terminal's own).
  virtual int StartRows() = 0;

  // What is drawn reaches the screen when the program next waits (for a
  // key, an answer, the pause or its end), in one frame: a console shows
  // no screen between two waits.

  // --- keyboard ---
  // Waits, idle, until a key comes, and takes it.
  virtual KeyStroke WaitForKey() = 0;
  // Whether a key has come, at once: the screen is shown, but it never
  // waits and takes no key.
  virtual bool KeyWaiting() = 0;
  // The bell of the line editor and of a refused key (not a console write).
  virtual void Beep() = 0;

  // --- standard input and output ---
  // True when standard input is the console: answers then come from our
  // own line editor, fed by WaitForKey.
  virtual bool StdinIsConsole() = 0;
  // One byte of redirected standard input, kStdinEnded at its end or
  // kStdinFailed on a read failure.
  virtual int ReadStdinByte() = 0;
  // Writes bytes to the process's standard output: 0, or the run-time
  // code of a failed write (101).
  virtual DosCode WriteStdout(std::string_view bytes) = 0;

  // --- environment ---
  virtual std::optional<std::string> GetEnv(std::string_view name) = 0;

  // --- clock ---
  virtual void GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) = 0;
  // The pause gives its time to the operating system: it sleeps until a
  // reading of the time of day may be past the pause's target (a
  // millisecond of the day, as MillisOfDay counts) or midnight has come,
  // or until something else needs the program sooner.
  virtual void IdleUntil(std::int32_t targetMillisOfDay) = 0;
};

// The first millisecond of the day at which a reading of the time of day
// (in hundredths) is past the target, or midnight (86,400,000): when an
// idle wait toward that target may end.
inline std::int64_t FirstReadingPast(std::int32_t targetMillisOfDay) {
  constexpr std::int64_t kHundredthMs = 10;
  constexpr std::int64_t kDayMs = 86400000;
  if (targetMillisOfDay < 0) return 0;
  const std::int64_t due = (targetMillisOfDay / kHundredthMs + 1) * kHundredthMs;
  return due < kDayMs ? due : kDayMs;
}
