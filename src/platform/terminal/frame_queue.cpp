#include "platform/terminal/frame_queue.h"

#include <poll.h>

#include <cstdint>

#include "platform/terminal/terminal_device.h"

namespace {

// What the terminal has taken leaves the buffer a batch at a time.
constexpr std::size_t kWriteBatch = 32768;

}  // namespace

void FrameQueue::Queue(std::string_view bytes) {
  if (hungUp_ || bytes.empty()) return;
  out_.append(bytes);
  frameEnds_.push_back(out_.size());
}

void FrameQueue::EndFrame(std::size_t start) {
  if (out_.size() > start) frameEnds_.push_back(out_.size());
}

void FrameQueue::WritePending() {
  while (written_ < out_.size()) {
    long n = tty::WriteSome(std::string_view(out_).substr(written_));
    if (n == 0) {
      ForgetWritten();
      return;  // the terminal takes more when poll says so
    }
    if (n < 0) {
      // A terminal that fails has hung up; the next wait ends the program.
      hungUp_ = true;
      DropAll();
      return;
    }
    written_ += static_cast<std::size_t>(n);
  }
  DropAll();  // all of it written
}

// What the terminal has taken leaves the buffer once it comes to a batch,
// so that a terminal that keeps a little behind does not make it grow.
void FrameQueue::ForgetWritten() {
  if (written_ < kWriteBatch) return;
  out_.erase(0, written_);
  std::size_t kept = 0;
  for (std::size_t end : frameEnds_) {
    if (end > written_) frameEnds_[kept++] = end - written_;
  }
  frameEnds_.resize(kept);
  written_ = 0;
}

void FrameQueue::DropUnstarted() {
  std::size_t keep = 0;
  for (std::size_t end : frameEnds_) {
    if (written_ > 0 && end >= written_) {
      keep = end;
      break;
    }
  }
  if (keep <= written_) {
    DropAll();
    return;
  }
  out_.resize(keep);
  while (!frameEnds_.empty() && frameEnds_.back() > keep) frameEnds_.pop_back();
}

void FrameQueue::DropAll() {
  out_.clear();
  written_ = 0;
  frameEnds_.clear();
}

void FrameQueue::Drain(int idleMs) {
  std::int64_t lastTaken = tty::NowMs();
  while (Unwritten() > 0 && !hungUp_) {
    int left = static_cast<int>(lastTaken + idleMs - tty::NowMs());
    if (left <= 0) return;
    struct pollfd out {
      tty::Fd(), POLLOUT, 0
    };
    poll(&out, 1, left);
    std::size_t before = Unwritten();
    WritePending();
    if (Unwritten() < before) lastTaken = tty::NowMs();
  }
}
