// What the script command tests share: a virtual console and file
// services that can be made to fail (fault_console.h), a context on it, and a
// run of the program through its menu.
#pragma once

#include <string>
#include <string_view>

#include "app/program.h"
#include "console/screen_driver.h"
#include "state/program_state.h"
#include "support/fault_console.h"

inline constexpr const char* kDefaultCheck = "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;";

struct CommandFixture {
  CommandFixture() : files(console), ctx(console, files) { InitScreenDriver(ctx); }
  FaultConsole console;  // standard input that fails on request
  FaultFiles files;      // file services that fail on request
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
