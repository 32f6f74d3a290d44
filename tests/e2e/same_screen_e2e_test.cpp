// The same keys give the same screen on a real terminal as on the virtual
// console that the unit tests use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/virtual/virtual_console.h"
#include "pty_session.h"
#include "support/console_files.h"
#include "support/row_names.h"
#include "text/cp437.h"

namespace {

// Plays each script twice and compares the two final screens. The keys are first given to a
// VirtualConsole, where RunProgram runs in this process, then the matching bytes are sent to a
// fresh PtySession. Both results are reduced to a Screen, rows of UTF-8 text and a cursor
// position, so that one comparison covers them.
struct Step {
  std::string bytes;
  std::string waitFor;  // on the screen before the next step is typed
};

struct Script {
  const char* name;
  std::vector<Step> typed;                         // on the terminal
  std::function<void(VirtualConsole&)> pressKeys;  // the same keys on the virtual console
  bool ends;                                       // the keys end the program
};

struct Screen {
  std::vector<std::string> rows;
  int cursorRow = 0;
  int cursorColumn = 0;
  // Rows are compared by number as well as text, so screens of different heights are never equal.
  bool operator==(const Screen&) const = default;
};

std::string ToUtf8(const std::string& cp437) {
  std::string out;
  for (char c : cp437) out += Cp437Utf8(static_cast<std::uint8_t>(c));
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased; "ab  " becomes "ab".
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

Screen OnVirtualConsole(const Script& script) {
  VirtualConsole console;
  ConsoleFiles files(console);
  Context ctx(console, files);
  script.pressKeys(console);
  // A script that does not end the program runs out of keys instead; the screen is then taken as
  // it stands.
  try {
    RunProgram(ctx);
  } catch (const ScriptExhausted&) {
  }
  Screen screen{{}, console.CursorRow(), console.CursorColumn()};
  for (int r = 1; r <= console.Rows(); ++r) screen.rows.push_back(ToUtf8(console.Line(r)));
  return screen;
}

Screen OnTerminal(const PtySession& s) { return {s.Rows(), s.CursorRow(), s.CursorColumn()}; }

std::string Show(const Screen& screen) {
  std::string text;
  for (const std::string& row : screen.rows) text += "|" + row + "\n";
  return text + "cursor " + std::to_string(screen.cursorRow) + "," +
         std::to_string(screen.cursorColumn);
}

// typed and pressKeys must be changed together: the bytes C3 A9 are one character in UTF-8,
// pressed as the single code 0x82 on the virtual console.
const std::vector<Script>& Scripts() {
  static const std::vector<Script> scripts = {
      {"the menu", {}, [](VirtualConsole&) {}, false},
      {"a wrong key", {{"x", ""}}, [](VirtualConsole& c) { c.TypeKeys("x"); }, false},
      {"wrong keys, then Q",
       {{"x", ""}, {"Y", ""}, {"Q", ""}},
       [](VirtualConsole& c) { c.TypeKeys("xYQ"); },
       true},
      {"a lone ESC, then q",
       {{std::string(pty_keys::kEsc), "that again?"}, {"q", ""}},
       [](VirtualConsole& c) { c.TypeKeys("\x1bq"); },
       true},
      {"PgDn",
       {{std::string(pty_keys::kPgDn), ""}},
       [](VirtualConsole& c) { c.PressExtended(0x51); },
       true},
      {"F1: two wrong keys",
       {{std::string(pty_keys::kF1), ""}},
       [](VirtualConsole& c) { c.PressExtended(0x3B); },
       false},
      {"a character typed in UTF-8",
       {{"\xC3\xA9", ""}},
       [](VirtualConsole& c) { c.PressKey(0x82, 0); },
       false},
  };
  return scripts;
}

using SameScreenForKeys = RowTest<Script>;

TEST_P(SameScreenForKeys, AsOnTheVirtualConsoleForTheSameKeys) {
  Screen expected = OnVirtualConsole(row);
  PtySession s;
  ASSERT_TRUE(s.WaitForCursor(15, 62)) << row.name;
  for (const Step& step : row.typed) {
    s.Send(step.bytes);
    if (!step.waitFor.empty()) {
      ASSERT_TRUE(s.WaitForText(step.waitFor)) << row.name;
    }
  }
  if (row.ends) {
    EXPECT_EQ(s.WaitForExit(), 0) << row.name;
  }
  bool same = s.WaitUntil([&] { return OnTerminal(s) == expected; });
  EXPECT_TRUE(same) << row.name << "\nterminal:\n"
                    << Show(OnTerminal(s)) << "\nvirtual console:\n"
                    << Show(expected);
}

INSTANTIATE_TEST_SUITE_P(SameScreen, SameScreenForKeys, ::testing::ValuesIn(Scripts()),
                         ByRowName());

}  // namespace
