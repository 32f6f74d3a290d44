// The console of the modes that run without a terminal (--get, --set,
// --apply): they never draw, ask or wait, so a call that would is a fault
// of the program, and ends the run with status 2 and a message rather
// than reaching a terminal.
#pragma once

#include <string>

#include "platform/console.h"

class NoTerminal final : public Console {
 public:
  Position ReadCursor() override { Refuse(); }
  void SetCursorPosition(Position /*at*/) override { Refuse(); }
  void WriteGlyph(std::uint8_t /*code*/, std::uint8_t /*attribute*/) override { Refuse(); }
  void WriteGlyphs(std::string_view /*codes*/, std::uint8_t /*attribute*/) override { Refuse(); }
  void ScrollWindowUp(std::uint8_t /*lines*/, std::uint8_t /*attribute*/,
                      std::uint8_t /*rows*/) override {
    Refuse();
  }
  int StartRows() override { Refuse(); }
  KeyStroke WaitForKey() override { Refuse(); }
  bool KeyWaiting() override { Refuse(); }
  void Beep() override { Refuse(); }
  bool StdinIsConsole() override { return false; }
  int ReadStdinByte() override { return kStdinEnded; }
  DosCode WriteStdout(std::string_view /*bytes*/) override { Refuse(); }
  std::optional<std::string> GetEnv(std::string_view /*name*/) override { return std::nullopt; }
  void GetTimeOfDay(int& /*hours*/, int& /*minutes*/, int& /*seconds*/,
                    int& /*hundredths*/) override {
    Refuse();
  }
  void IdleUntil(std::int32_t /*targetMillisOfDay*/) override { Refuse(); }

 private:
  [[noreturn]] static void Refuse() {
    throw ProgramExit{2, "", "brindset: internal error: this mode needs no terminal, yet drew\n"};
  }
};
