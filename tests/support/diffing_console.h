// A virtual console whose screen goes out through the terminal backend's
// diff, as the backend sends it: one frame when the program waits (for a
// key or a line of standard input), or when a test calls Send. What it
// would send is kept, frame by frame, so that a test or a benchmark can
// count it or play it on a model terminal.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/terminal_output.h"
#include "platform/virtual/virtual_console.h"

class DiffingConsole : public VirtualConsole {
 public:
  DiffingConsole() : view_(Rows()), clip_{Rows(), kScreenColumns} {}
  KeyStroke WaitForKey() override {
    Send();
    return VirtualConsole::WaitForKey();
  }
  bool KeyWaiting() override {
    Send();
    return VirtualConsole::KeyWaiting();
  }
  int ReadStdinByte() override {
    Send();
    return VirtualConsole::ReadStdinByte();
  }
  void IdleUntil(std::int32_t targetMillisOfDay) override {
    Send();
    VirtualConsole::IdleUntil(targetMillisOfDay);
  }
  // A frame: the changes since the last one (none when nothing changed).
  void Send() {
    std::string frame = RenderChanges(Grid(), {CursorRow() - 1, CursorColumn() - 1}, view_, clip_);
    if (frame.empty()) return;
    sent_ += frame;
    frames_.push_back(std::move(frame));
  }
  // The bytes of the screen as it stands, sent since the last call.
  std::string TakeSent() {
    Send();
    frames_.clear();
    return std::exchange(sent_, {});
  }
  // The frames sent since the last TakeFrames or TakeSent, each one write.
  std::vector<std::string> TakeFrames() {
    sent_.clear();
    return std::exchange(frames_, {});
  }

 private:
  TerminalView view_;
  Clip clip_;
  std::string sent_;
  std::vector<std::string> frames_;
};
