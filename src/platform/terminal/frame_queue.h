// The frames for the terminal, in order, in one buffer: written as far as
// the terminal takes them without waiting, the rest when it has room, so
// that a terminal that reads nothing holds up nothing. A frame begun is
// never cut: the terminal never sees half a sequence followed by another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class FrameQueue {
 public:
  // A frame after those queued.
  void Queue(std::string_view bytes);
  // The buffer that a frame is painted straight into, after those queued;
  // EndFrame(start) then marks the end of what was painted from `start`.
  std::string& Buffer() { return out_; }
  void EndFrame(std::size_t start);
  std::size_t Unwritten() const { return out_.size() - written_; }
  // As much as the terminal takes now. A terminal that fails has hung up:
  // nothing more is queued.
  void WritePending();
  bool HungUp() const { return hungUp_; }
  // What waits is dropped but the rest of a frame begun.
  void DropUnstarted();
  // At the end: the queue written while the terminal takes it, given up
  // once it has taken nothing for `idleMs`.
  void Drain(int idleMs);

 private:
  void ForgetWritten();
  void DropAll();

  std::string out_;
  std::size_t written_ = 0;             // of out_
  std::vector<std::size_t> frameEnds_;  // where each frame in out_ ends
  bool hungUp_ = false;
};
