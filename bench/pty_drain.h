// The program on a pseudo-terminal whose output is counted and searched but
// not emulated: where a terminal emulator in this process would hold the
// program back (a review that sends megabytes).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Variables set for the program started, beside TERM=xterm.
using Environment = std::vector<std::pair<std::string, std::string>>;

class DrainedRun {
 public:
  // Starts BRINDSET_BINARY in `folder` on an 80 by 25 pseudo-terminal,
  // standard input from `stdinFile`; `arguments` are its command line.
  // With a `wrapper` (a command such as valgrind's), that command starts
  // the program.
  DrainedRun(const std::string& folder, const std::string& stdinFile,
             std::vector<std::string> arguments = {}, const Environment& env = {},
             const std::vector<std::string>& wrapper = {});
  // Starts another program (the first of `command`, found on PATH) the
  // same way, with the modes that the program sets for itself (raw, no
  // output processing): what it sends is read by the same reader.
  static DrainedRun Other(const std::string& folder, const std::vector<std::string>& command);
  ~DrainedRun();
  DrainedRun(const DrainedRun&) = delete;
  DrainedRun& operator=(const DrainedRun&) = delete;
  DrainedRun(DrainedRun&& other) noexcept;
  DrainedRun& operator=(DrainedRun&&) = delete;

  pid_t Pid() const { return pid_; }
  void Send(std::string_view bytes);
  // Takes in output until `text` has come `times` times, counted from the
  // first wait for that text; false when the wait ends first or the
  // terminal closes.
  bool DrainUntilSeen(std::string_view text, int times, int timeoutMs);
  // Takes in output until `done` holds once no output has come for a
  // millisecond; false when the wait ends first or the terminal closes.
  bool DrainUntil(const std::function<bool()>& done, int timeoutMs);
  // Takes in output until the program has ended: its exit status, or -1.
  int DrainUntilExit(int timeoutMs);
  std::size_t Bytes() const { return bytes_; }
  // Keeps every byte that comes from now on, until TakeCaptured.
  void StartCapture() { capturing_ = true; }
  std::string TakeCaptured();
  // The processor time the program used, once it has ended.
  const struct rusage& Usage() const { return usage_; }

 private:
  DrainedRun() = default;
  // Forks `argv[0]` on a new pseudo-terminal (a path, or a name found on
  // PATH).
  void Start(const std::string& folder, const std::string& stdinFile,
             const std::vector<std::string>& argv, bool raw, const Environment& env = {});
  bool TakeOutput(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool closed_ = false;
  std::size_t bytes_ = 0;
  std::string searched_;  // the text being counted
  std::string tail_;      // the last bytes, in which a match may begin
  int seen_ = 0;
  bool capturing_ = false;
  std::string captured_;
  struct rusage usage_ {};
};
