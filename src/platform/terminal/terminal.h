// The terminal backend: the platform on the controlling terminal of a
// Linux process (any xterm-compatible terminal, the Linux console, tmux).
// The program draws on a shadow grid; each end of a write statement sends
// the changed cells to the terminal. Keys come from the terminal's byte
// stream through the key decoder.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_grid.h"
#include "platform/terminal/terminal_output.h"

class TerminalPlatform : public Console {
 public:
  // Opens /dev/tty in raw mode; on failure (no controlling terminal, fewer
  // than 80 columns) returns null and says why in `error`, having drawn
  // nothing.
  static std::unique_ptr<TerminalPlatform> Open(std::string& error);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;
  // Draws what is left and restores the terminal's modes. Safe to call twice.
  void Shutdown();

  // --- Console ---
  void ReadCursor(std::uint8_t& row, std::uint8_t& column) override;
  void SetCursorPosition(std::uint8_t row, std::uint8_t column) override;
  void WriteGlyph(std::uint8_t code, std::uint8_t attribute) override;
  void ScrollWindowUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t rows) override;
  void QueryHighestRow(std::uint8_t& highestRow) override;
  std::uint8_t EgaInfoByte() override { return 0; }
  void EndOfStatement() override;
  KeyStroke WaitForKey() override;
  bool KeyWaiting() override;
  void Beep() override;
  bool StdinIsConsole() override;
  int ReadStdinByte() override;
  int WriteStdout(std::string_view bytes) override;
  std::optional<std::string> GetEnv(std::string_view name) override;
  void GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) override;
  std::uint16_t DesqviewVersion() override { return 0; }
  void DesqviewGiveUpSlice() override {}
  int DoubleDosStatus() override { return 0; }
  void DoubleDosGiveAway() override {}
  void IdleWait(int milliseconds) override;

 private:
  TerminalPlatform(int rows, int columns, int escapeMs);
  void SendToTerminal(const std::string& bytes);
  void Repaint();
  // Brings the terminal up to date, cursor included: before every wait.
  void Flush();
  // Waits up to `timeoutMs` (-1: no limit) for a key byte, a signal or, when
  // asked, standard input; takes in what came. True when standard input
  // is ready to be read.
  bool Wait(int timeoutMs, bool watchStdin);
  int WaitTimeout(int timeoutMs) const;
  void ReadTerminal();
  void ActOnSignals();
  void ExpireHeldBytes();
  void TakeDecodedKeys();

  bool open_ = true;
  int rows_;
  ScreenGrid screen_;
  Position cursor_;
  bool dirty_ = false;         // the screen or the cursor changed
  bool cellsChanged_ = false;  // cells changed: the statement's end sends them
  TerminalView view_;
  Clip clip_;
  KeyDecoder decoder_;
  std::deque<KeyStroke> keys_;
  int escapeMs_;
  std::int64_t heldSince_ = 0;  // when the decoder last got a byte it holds
  std::vector<char> stdinBuffer_;
  std::size_t stdinPos_ = 0;
  bool stdinEnded_ = false;
};
