// A virtual console whose screen goes out through the terminal backend's
// diff, as the backend sends it: at the end of a statement that drew, and
// when the program would wait (Send). What it would send is kept, so that
// a test or a benchmark can count it or play it on a model terminal.
#pragma once

#include <string>
#include <utility>

#include "platform/terminal/terminal_output.h"
#include "platform/virtual/virtual_console.h"

class DiffingConsole : public VirtualConsole {
 public:
  DiffingConsole() : view_(Rows()), clip_{Rows(), kScreenColumns} {}
  void WriteGlyph(std::uint8_t code, std::uint8_t attribute) override {
    VirtualConsole::WriteGlyph(code, attribute);
    drew_ = true;
  }
  void EndOfStatement() override {
    if (drew_) Send();
  }
  void Send() {
    drew_ = false;
    sent_ += RenderChanges(Grid(), {CursorRow() - 1, CursorColumn() - 1}, view_, clip_);
  }
  // The bytes sent since the last call.
  std::string TakeSent() { return std::exchange(sent_, {}); }

 private:
  TerminalView view_;
  Clip clip_;
  std::string sent_;
  bool drew_ = false;
};
