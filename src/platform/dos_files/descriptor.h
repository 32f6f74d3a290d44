// A descriptor that the code holding it opened: moved, never copied, and
// closed when it goes (through the table of system calls), on every path
// out of the scope that holds it. A descriptor handed on to another owner
// (a handle given to the command) is released first.
#pragma once

#include <utility>

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      static_cast<void>(Close());
      fd_ = other.Release();
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // errno stays what it was: a caller may still ask it of a failed call.
  ~Descriptor();

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Hands the descriptor on to an owner that closes it; this one holds
  // none from then on.
  [[nodiscard]] int Release() { return std::exchange(fd_, -1); }
  // Closes it now (nothing when none is held): false when the close
  // reported a failure. On Linux the descriptor is gone even when the
  // close reports EINTR, which counts as closed. errno stays what it was
  // unless the close failed.
  bool Close();

 private:
  int fd_ = -1;
};
