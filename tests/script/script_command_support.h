// What the script command tests share: a virtual console whose file
// services can be made to fail, a context on it, and a run of the program
// through its menu.
#pragma once

#include <string>
#include <string_view>

#include "app/program.h"
#include "app/program_state.h"
#include "console/screen_driver.h"
#include "platform/virtual_console.h"

inline constexpr const char* kDefaultCheck = "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;";

// The file services fail on request: the create of one name, every write
// after a number of them, every read after a number of them; or the
// operator interrupts after a number of bytes of standard input.
class FaultyConsole : public VirtualConsole {
 public:
  std::string failCreateOf;
  int writesBeforeFailure = -1;  // -1: never fails
  int readsBeforeFailure = -1;
  int stdinBytesBeforeInterrupt = -1;

  int CreateForWriting(std::string_view name, int& handle) override {
    if (name == failCreateOf) return dos::kAccessDenied;
    return VirtualConsole::CreateForWriting(name, handle);
  }
  int WriteFile(int handle, std::string_view bytes) override {
    if (writesBeforeFailure == 0) return dos::kDiskWriteError;
    if (writesBeforeFailure > 0) --writesBeforeFailure;
    return VirtualConsole::WriteFile(handle, bytes);
  }
  int ReadFile(int handle, char* buffer, int size, int& got) override {
    if (readsBeforeFailure == 0) return dos::kDiskReadError;
    if (readsBeforeFailure > 0) --readsBeforeFailure;
    return VirtualConsole::ReadFile(handle, buffer, size, got);
  }
  int ReadStdinByte() override {
    if (stdinBytesBeforeInterrupt == 0) throw ProgramExit{255, {}};
    if (stdinBytesBeforeInterrupt > 0) --stdinBytesBeforeInterrupt;
    return VirtualConsole::ReadStdinByte();
  }
};

struct CommandFixture {
  CommandFixture() : ctx(console) { InitScreenDriver(ctx); }
  FaultyConsole console;
  Context ctx;

  // Answers from redirected standard input, one line each.
  void Answers(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) console.AddInputLine(line);
  }
  // The whole program: the menu keys, then Q.
  RunResult RunMenu(std::string_view keys) {
    console.TypeKeys(keys);
    console.TypeKeys("q");
    try {
      return RunProgram(ctx);
    } catch (const ScriptExhausted&) {
      return {-1, "script exhausted"};
    }
  }
  // True when some screen row reads exactly `line`.
  bool ShowsLine(std::string_view line) const {
    for (const std::string& row : console.Lines()) {
      if (row == line) return true;
    }
    return false;
  }
};
