// What the script command tests share: a virtual console and file
// services that can be made to fail (fault_console.h), a context on it, and a
// run of the program through its menu.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// A name that no file can be created under, as I or S is given it, and the
// report of the create that its command shows.
struct UncreatableName {
  std::string name;
  std::string answer;
  std::string fileName;
  std::string code;
};

// A folder that is not there, a "?" and a "*", with the extension that
// the command adds.
inline std::vector<UncreatableName> UncreatableNames(const std::string& extension) {
  return {{"FolderMissing", "nodir\\x", "NODIR\\X" + extension, "Error Code =  3"},
          {"Wildcard", "a?", "A?" + extension, "Error Code =  3"},
          {"Star", "a*", "A*" + extension, "Error Code =  3"}};
}

inline std::string RowName(const ::testing::TestParamInfo<UncreatableName>& info) {
  return info.param.name;
}

// The rows show one that begins with `question` and, after it, the report
// of the failed create of the row's file with its code on the next row;
// "Unable to backup" nowhere: neither command backs such a name up.
inline ::testing::AssertionResult ReportedAfter(const std::vector<std::string>& rows,
                                                std::string_view question,
                                                const UncreatableName& row) {
  const std::string file = row.fileName;
  const auto asked = std::find_if(rows.begin(), rows.end(), [&](const std::string& shown) {
    return shown.starts_with(question);
  });
  const auto report =
      std::find(asked, rows.end(), "Unable to open " + file + " Press ENTER to continue.");
  if (asked == rows.end()) return ::testing::AssertionFailure() << "never asked: " << question;
  if (report == rows.end() || report + 1 == rows.end()) {
    return ::testing::AssertionFailure() << "no report of the create after the question";
  }
  if (*(report + 1) != row.code) return ::testing::AssertionFailure() << "code: " << *(report + 1);
  if (std::find(rows.begin(), rows.end(), "Unable to backup " + file + ".") != rows.end()) {
    return ::testing::AssertionFailure() << "a backup was reported";
  }
  return ::testing::AssertionSuccess();
}
