// The virtual console for tests: a grid of cells with the adapter's cursor
// rules, a queue of scripted keys, scripted standard input (typed at the
// console or redirected), captured standard output and a clock that moves
// only when the program sleeps (a sleep to a target goes there at once).
// Test equipment: the program never links it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/screen_grid.h"

// Thrown when the program waits for a key that the test did not script.
struct ScriptExhausted {};

class VirtualConsole : public Console {
 public:
  explicit VirtualConsole(int rows = 25);

  // --- scripting ---
  void TypeKeys(std::string_view keys);  // each byte a key, scan code 0
  void TypeLine(std::string_view line);  // the keys, then ENTER
  void PressExtended(std::uint8_t scanCode);
  void PressKey(std::uint8_t charCode, std::uint8_t scanCode);
  // Redirected standard input: `lines` each end with CR LF.
  void RedirectStdin(std::string_view bytes);
  void AddInputLine(std::string_view line);
  void SetStdinFails(bool fails) { stdinFails_ = fails; }
  void SetStdoutFails(bool fails) { stdoutFails_ = fails; }
  void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }
  void SetTimeOfDay(std::int64_t millis) { clockMs_ = millis; }

  // --- inspection ---
  int Rows() const { return rows_; }
  std::string Line(int row) const;  // 1-based, trailing blanks dropped
  std::vector<std::string> Lines() const;
  std::string Text() const;  // every line up to the last non-empty, joined by '\n'
  unsigned char Cell(int row, int column) const;  // 1-based
  const ScreenGrid& Grid() const { return grid_; }
  int CursorRow() const { return cursor_.row + 1; }
  int CursorColumn() const { return cursor_.column + 1; }
  const std::string& Stdout() const { return stdout_; }
  std::int64_t ElapsedMs() const { return elapsedMs_; }
  int Beeps() const { return beeps_; }
  int IdleWaits() const { return idleWaits_; }
  std::int32_t LastIdleTarget() const { return lastIdleTarget_; }
  std::size_t KeysLeft() const { return keys_.size(); }
  // Every row the screen has shown, oldest first: those scrolled away or
  // cleared, then the screen as it is now. Kept once asked for.
  void KeepTranscript() { keepTranscript_ = true; }
  std::vector<std::string> Transcript() const;
  bool Showed(std::string_view line) const;

  // --- Console ---
  Position ReadCursor() override { return cursor_; }
  void SetCursorPosition(Position at) override;
  void WriteGlyph(std::uint8_t code, std::uint8_t attribute) override;
  void WriteGlyphs(std::string_view codes, std::uint8_t attribute) override;
  void ScrollWindowUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t rows) override;
  int StartRows() override { return rows_; }
  KeyStroke WaitForKey() override;
  bool KeyWaiting() override;
  void Beep() override { ++beeps_; }
  bool StdinIsConsole() override { return stdinIsConsole_; }
  int ReadStdinByte() override;
  DosCode WriteStdout(std::string_view bytes) override;
  std::optional<std::string> GetEnv(std::string_view name) override;
  void GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) override;
  void IdleUntil(std::int32_t targetMillisOfDay) override;

 private:
  void Advance(std::int64_t ms);

  int rows_;
  ScreenGrid grid_;
  bool keepTranscript_ = false;
  std::vector<std::string> scrolledAway_;
  Position cursor_;
  std::deque<KeyStroke> keys_;
  bool stdinIsConsole_ = true;
  std::string stdin_;
  std::size_t stdinPos_ = 0;
  bool stdinFails_ = false;
  bool stdoutFails_ = false;
  std::string stdout_;
  std::map<std::string, std::string> env_;
  std::int64_t clockMs_ = 12LL * 3600 * 1000;  // noon
  std::int64_t elapsedMs_ = 0;
  int beeps_ = 0;
  int idleWaits_ = 0;
  std::int32_t lastIdleTarget_ = 0;
};
