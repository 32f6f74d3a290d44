// The machine services the program runs on: the video adapter, the keyboard,
// the clock, the multitasker, standard input and output, the environment and
// the DOS file services. On Linux these are our own: the terminal backend
// for real use, the virtual console for tests. Coordinates are 0-based here,
// as the adapter counts them; the screen driver adds one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// DOS result codes that the file services give.
namespace dos {
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kSharingViolation = 32;
inline constexpr int kFileExists = 80;
// Run-time codes of a halting failure.
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
}  // namespace dos

struct KeyStroke {
  std::uint8_t charCode = 0;
  std::uint8_t scanCode = 0;
};

// The program ends: a Q, an operator interrupt (255), a failed halting test
// (its run-time code) or input that has run out for good. Thrown from deep
// inside a dialogue and caught by the program entry, which puts the files
// back, restores the terminal and prints `message` (when not empty) on
// standard output.
struct ProgramExit {
  int status = 0;
  std::string message;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- video (page 0) ---
  virtual void ReadCursor(std::uint8_t& row, std::uint8_t& column) = 0;
  virtual void SetCursorPosition(std::uint8_t row, std::uint8_t column) = 0;
  // Draws one glyph (any code 0 to 255) at the cursor without moving it.
  virtual void WriteGlyph(std::uint8_t code, std::uint8_t attribute) = 0;
  // Scrolls rows 0..rows-1, columns 0..79 up; 0 lines blanks the window.
  virtual void ScrollWindowUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t rows) = 0;
  // The font-information service: sets the highest row number and returns
  // true, or leaves it untouched when the adapter has no such service.
  virtual void QueryHighestRow(std::uint8_t& highestRow) = 0;
  virtual std::uint8_t EgaInfoByte() = 0;
  // The end of a console write statement: what was drawn reaches the screen.
  virtual void EndOfStatement() = 0;

  // --- keyboard ---
  virtual KeyStroke WaitForKey() = 0;
  virtual bool KeyWaiting() = 0;
  // The bell of the line editor and of a refused key (not a console write).
  virtual void Beep() = 0;

  // --- standard input and output ---
  // True when standard input is the console: answers then come from our
  // own line editor, fed by WaitForKey.
  virtual bool StdinIsConsole() = 0;
  // One byte of redirected standard input; -1 at its end, or -2 on a read
  // failure.
  virtual int ReadStdinByte() = 0;
  // Writes bytes to the process's standard output; false on failure.
  virtual bool WriteStdout(std::string_view bytes) = 0;

  // --- environment ---
  virtual std::optional<std::string> GetEnv(std::string_view name) = 0;

  // --- clock and multitasker ---
  virtual void GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) = 0;
  virtual std::uint16_t DesqviewVersion() = 0;
  virtual void DesqviewGiveUpSlice() = 0;
  virtual int DoubleDosStatus() = 0;
  virtual void DoubleDosGiveAway() = 0;
  // With no multitasker, the pause gives its time to the operating system.
  virtual void IdleWait(int milliseconds) = 0;

  // --- DOS file services (names as the program holds them) ---
  // Finds a regular file matching the name (wildcards * and ?) with the
  // attribute mask; false when none, or when the name cannot be searched.
  virtual bool FindFirst(std::string_view name, int attributeMask) = 0;
  virtual int OpenForReading(std::string_view name, int& handle) = 0;
  virtual int CreateForWriting(std::string_view name, int& handle) = 0;
  // Reads up to `size` bytes; `got` 0 at the end of the file.
  virtual int ReadFile(int handle, char* buffer, int size, int& got) = 0;
  // Writes all bytes; a short write is a failure (101).
  virtual int WriteFile(int handle, std::string_view bytes) = 0;
  virtual int CloseFile(int handle) = 0;
  virtual int RenameFile(std::string_view from, std::string_view to) = 0;
  virtual int DeleteFile(std::string_view name) = 0;
  // While a file is being rewritten, what a fault that ends the process
  // at once should still put back: the file's backup under the file's name.
  // Empty names: nothing to put back.
  virtual void SetCrashRestore(std::string_view fileName, std::string_view backupName) = 0;
};
