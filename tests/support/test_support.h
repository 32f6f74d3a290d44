// What the tests share: a temporary folder for a test's files, a fresh
// program context on a virtual console, and a child process to run a body
// in.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/virtual/virtual_console.h"
#include "state/program_state.h"
#include "support/console_files.h"

// A folder of its own under the temporary directory, removed with all it
// holds when the test ends (also when it fails). By default it is the
// working directory while it lives.
class TempFolder {
 public:
  enum class Enter { Yes, No };
  explicit TempFolder(Enter enter = Enter::Yes);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string PathText() const { return path_.string(); }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The hidden files that a rewrite of the base name (upper case) keeps
  // beside it while it works, of one kind: ".new" for the new version,
  // ".bak" for the backup waiting for its name.
  std::vector<std::string> HiddenFiles(const std::string& base, const std::string& kind) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A configuration of the defaults with the BIOS driver, the same with the
// HANDSHAKE driver, and S's answers for a configuration DOOR that make the
// one the other (ENTER at every other prompt).
struct DriverChange {
  std::vector<std::string> before;
  std::vector<std::string> after;
  std::vector<std::string> answers;
};
DriverChange HandshakeForBios();

// A command that rewrites a file, with its answers, the file and its
// backup, the file's two versions, and what is under the backup's name at
// the start.
struct RewriteCase {
  const char* name;
  char key;
  std::vector<std::string> answers;
  const char* file;
  const char* backup;
  std::string before;
  std::string after;
  std::string older = {};  // under the backup's name at the start, where a test puts it there
};

// The names in a folder, sorted.
std::vector<std::string> SortedEntries(const std::filesystem::path& folder);
// How many descriptors the process holds open.
int OpenDescriptors();

// The environment that has the program's system calls fail as `fail`
// says, through the library `preload` (tests/e2e/preload/fail_calls.cpp):
// the library preloaded, and the sanitizers' runtime told not to mind
// that it comes first.
std::vector<std::pair<std::string, std::string>> FailingCallsEnv(const std::string& preload,
                                                                 const std::string& fail);

// What redirected standard input still holds, read to its end: the
// answers that no prompt asked for. A command that gives up asks nothing
// after its last prompt.
std::string UnreadInput(VirtualConsole& console);
// An answer after the last one a command should ask for: a command that
// gives up, or ends, leaves it unread (UnreadInput gives it with CR LF).
inline constexpr const char* kUnaskedAnswer = "an answer no prompt asks for";
inline const std::string kUnaskedInput = std::string(kUnaskedAnswer) + "\r\n";

// The lines of a DOS text file, each ended with CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The exit status of a child that could not set itself up (a limit, a
// user or a mount it may not have): the test skips.
inline constexpr int kSkipped = 77;
// Runs the body in a child process (for limits, users and mounts that must
// not touch the test runner) and gives its exit status: 250 when the body
// threw, 252 when the child died of a signal.
int RunInChild(const std::function<int()>& body);

struct Fixture {
  explicit Fixture(int rows = 25) : console(rows), files(console), ctx(console, files) {}
  VirtualConsole console;
  ConsoleFiles files;
  Context ctx;
};
