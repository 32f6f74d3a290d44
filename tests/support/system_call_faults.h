// A test's hold on the file services' table of system calls: one entry
// replaced for as long as the object lives, the entry it replaced put back
// after. The services' own code runs on; only the one call is another.
#pragma once

#include <cerrno>
#include <functional>
#include <utility>

#include "platform/dos_files/system_calls.h"

// Replaces the entry with `replacement` while in scope.
template <typename Fn>
class ScopedCall {
 public:
  ScopedCall(Fn syscalls::Table::*entry, Fn replacement)
      : entry_(entry), saved_(syscalls::Calls().*entry) {
    syscalls::Calls().*entry = replacement;
  }
  ~ScopedCall() { syscalls::Calls().*entry_ = saved_; }
  ScopedCall(const ScopedCall&) = delete;
  ScopedCall& operator=(const ScopedCall&) = delete;
  // The call the entry held before.
  Fn Saved() const { return saved_; }

 private:
  Fn syscalls::Table::*entry_;
  Fn saved_;
};

// The entry `Entry` fails with `err` at its `nth` call (1: the first one
// made while in scope) and the `times` - 1 calls after it (-1: every call
// from then on); it may also do something first (`before`, given the
// number of the call). Between, the entry it replaced is called.
template <auto Entry>
class FailingCall;

template <typename R, typename... A, R (*syscalls::Table::*Entry)(A...)>
class FailingCall<Entry> {
 public:
  FailingCall(int nth, int err, int times = 1) : scope_(Entry, &Call) {
    Set(nth, err, times);
    saved_ = scope_.Saved();
  }
  ~FailingCall() { before_ = nullptr; }
  FailingCall(const FailingCall&) = delete;
  FailingCall& operator=(const FailingCall&) = delete;

  static void Set(int nth, int err, int times = 1) {
    calls_ = 0;
    nth_ = nth;
    err_ = err;
    times_ = times;
  }
  static int Calls() { return calls_; }
  // Called at every call before it is made or failed.
  static void Before(std::function<void(int)> before) { before_ = std::move(before); }

 private:
  static R Call(A... args) {
    const int n = ++calls_;
    if (before_) before_(n);
    const bool failing = nth_ > 0 && n >= nth_ && (times_ < 0 || n < nth_ + times_);
    if (!failing) return saved_(args...);
    errno = err_;
    return static_cast<R>(-1);
  }

  ScopedCall<R (*)(A...)> scope_;
  static inline R (*saved_)(A...) = nullptr;
  static inline int calls_ = 0;
  static inline int nth_ = 0;
  static inline int err_ = 0;
  static inline int times_ = 1;
  static inline std::function<void(int)> before_;
};
