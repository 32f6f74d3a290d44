// The main menu on a real terminal: the program run on a pseudo-terminal,
// its screen read back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "pty_dialogue.h"
#include "pty_session.h"
#include "support/menu_screen.h"
#include "support/row_names.h"

namespace {

const std::string kPrompt = "                 [ S,C,I,D,Q ] Please Enter Your Choice ===>";
const std::string kClosing = "                         Thank you for using Brindset.";

// The whole menu, every row, with the cursor after its prompt.
Shows TheMenu() {
  Shows menu{.row = 15, .column = 62};
  for (int r = 1; r <= 25; ++r) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    menu.rows.emplace_back(r, i < kMenuScreen.size() ? Trimmed(kMenuScreen[i]) : "");
  }
  return menu;
}

::testing::AssertionResult MenuIsUp(PtySession& s) { return s.WaitForScreen(TheMenu()); }

TEST(MenuOnTerminal, ShowsTheMenuWithTheCursorInColumn62OfRow15) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_TRUE(s.CellHasDefaultColours(r, c)) << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(s.UnknownSequences(), 0);
  EXPECT_EQ(ForeignControls(s.Output()), std::vector<std::string>{});
  EXPECT_FALSE(s.AlternateScreenUsed());
}

TEST(MenuOnTerminal, AWrongKeyIsAnsweredAfterThePrompt) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("x");
  EXPECT_TRUE(
      s.WaitForScreen({.rows = {{15, kPrompt + "    Oops!  Wanna try"}, {16, " that again?"}},
                       .row = 18,
                       .column = 1}));
}

TEST(MenuOnTerminal, ALoneEscIsOneWrongKey) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Send(pty_keys::kEsc);
  ASSERT_TRUE(s.WaitForScreen({.row = 18, .column = 1, .texts = {"that again?"}}));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  // One message, not one for each byte.
  EXPECT_TRUE(s.WaitForScreen({.rows = {{18, "q"}, {19, ""}, {20, kClosing}}}));
}

// Reports that a terminal sends when a program before left mouse or focus
// reporting on: X10 (one of them spells C), SGR, urxvt, focus in and out.
const std::string kReports =
    "\x1b[M !!\x1b[M#C!\x1b[<0;10;5M\x1b[<0;10;5m\x1b[32;10;5M\x1b[I\x1b[O";

TEST(MenuOnTerminal, MouseAndFocusReportsAreNoKeysAtTheMenuOrInAnAnswer) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Send(kReports + "x" + kReports);
  ASSERT_TRUE(s.WaitForScreen({.row = 18, .column = 1, .texts = {"that again?"}}));
  s.Send("d");
  ASSERT_TRUE(WaitForPrompt(s, kArrow, "Name of script configuration to delete?"));
  const int row = s.CursorRow();
  s.Send("ab" + kReports + "cd" + kReports);
  // One wrong key, one message; no bell, no command.
  EXPECT_TRUE(s.WaitForScreen({.rows = {{row, kArrow + "abcd"},
                                        {15, kPrompt + "    Oops!  Wanna try"},
                                        {16, " that again?"},
                                        {18, "d"}},
                               .row = row,
                               .column = 13}));
  EXPECT_EQ(s.Bells(), 0);
  s.Send(pty_keys::kCtrlC);
  EXPECT_EQ(s.WaitForExit(), 255);
}

auto InvalidCharacters() {
  struct Case {
    const char* name;
    std::string bytes;
    int bells;
  };
  return std::vector<Case>{
      {"a character outside the code page", "\xE2\x82\xAC", 1},
      {"an overlong A", "\xE0\x81\x81", 3},
      {"a stray continuation byte", "\x81", 1},
  };
}

using MenuInvalidCharacter = RowTest<decltype(InvalidCharacters())::value_type>;

TEST_P(MenuInvalidCharacter, IsRefusedWithTheBellAndIsNoKey) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s)) << row.name;
  s.Send(row.bytes);
  EXPECT_TRUE(s.WaitUntil([&] { return s.Bells() == row.bells; })) << row.name;
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0) << row.name;
  // No wrong-key message came.
  EXPECT_TRUE(s.WaitForScreen({.rows = {{15, kPrompt + " q"}, {16, ""}, {17, kClosing}}}))
      << row.name;
}

INSTANTIATE_TEST_SUITE_P(MenuOnTerminal, MenuInvalidCharacter,
                         ::testing::ValuesIn(InvalidCharacters()), ByRowName());

struct WayOut {
  const char* name;
  std::string keys;
  int status;
  bool closingLine;
};

std::vector<WayOut> WaysOut() {
  return {
      {"Q", "Q", 0, true},
      {"q", "q", 0, true},
      {"PgDn (scan code of Q)", std::string(pty_keys::kPgDn), 0, true},
      {"Ctrl-C", std::string(pty_keys::kCtrlC), 255, false},
  };
}

using MenuWayOut = RowTest<WayOut>;

TEST_P(MenuWayOut, EndsWithItsStatusAndLeavesTheScreen) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s)) << row.name;
  s.Send(row.keys);
  EXPECT_EQ(s.WaitForExit(), row.status) << row.name;
  // The last frame: the menu's title, and the closing line or none, with
  // the cursor at the start of a line after it.
  EXPECT_TRUE(s.WaitForScreenThat(row.closingLine ? "the closing line" : "no closing line", [&] {
    const std::string screen = s.ScreenText();
    return (screen.find(kClosing) != std::string::npos) == row.closingLine &&
           screen.find("Brindlex SysOp Configuration Program") != std::string::npos &&
           s.CursorColumn() == 1;
  })) << row.name;
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << row.name;
}

INSTANTIATE_TEST_SUITE_P(MenuOnTerminal, MenuWayOut, ::testing::ValuesIn(WaysOut()), ByRowName());

TEST(MenuOnTerminal, QuitLeavesTheClosingLineAndTheCursorBelowIt) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("q");
  ASSERT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.WaitForScreen(
      {.rows = {{15, kPrompt + " q"}, {16, ""}, {17, kClosing}}, .row = 18, .column = 1}));
}

// A way out of the program, taken from the menu.
struct Exit {
  const char* name;
  std::function<void(PtySession&)> leave;
  int status;
  std::string shown;           // a text the screen shows afterwards, or empty
  std::string stdinFile = {};  // "folder": the scratch folder itself
  std::string stdoutFile = {};
};

// To the name prompt of D with a few letters typed.
void IntoAnAnswer(PtySession& s) {
  s.Send("d");
  ASSERT_TRUE(WaitForPrompt(s, kArrow, "Name of script configuration to delete?"));
  const int row = s.CursorRow();
  s.Send("ab");
  ASSERT_TRUE(s.WaitForScreen({.rows = {{row, kArrow + "ab"}}, .row = row, .column = 11}));
}

const std::vector<Exit>& Exits() {
  static const std::vector<Exit> exits = {
      {"Q", [](PtySession& s) { s.Send("q"); }, 0, kClosing},
      {"PgDn", [](PtySession& s) { s.Send(pty_keys::kPgDn); }, 0, kClosing},
      {"Ctrl-C at the menu", [](PtySession& s) { s.Send(pty_keys::kCtrlC); }, 255, ""},
      {"Ctrl-C in an answer",
       [](PtySession& s) {
         IntoAnAnswer(s);
         s.Send(pty_keys::kCtrlC);
       },
       255, ""},
      {"SIGTERM at the menu", [](PtySession& s) { s.Signal(SIGTERM); }, 128 + SIGTERM, ""},
      {"SIGHUP in an answer",
       [](PtySession& s) {
         IntoAnAnswer(s);
         s.Signal(SIGHUP);
       },
       128 + SIGHUP, ""},
      {"SIGUSR1 at the menu", [](PtySession& s) { s.Signal(SIGUSR1); }, 128 + SIGUSR1, ""},
      {"SIGSEGV at the menu", [](PtySession& s) { s.Signal(SIGSEGV); }, 128 + SIGSEGV, ""},
      {"input ended", [](PtySession& s) { s.Send("s"); }, 1, "standard input has ended",
       "/dev/null"},
      {"a failed read of the input", [](PtySession& s) { s.Send("s"); }, 100,
       "Runtime error 100 at ReadInputLine.", "folder"},
      {"a bell on a standard output that fails",
       [](PtySession& s) {
         s.Send("c");
         ASSERT_TRUE(WaitForPrompt(s, kArrow, "Name of script configuration to view/change?"));
         s.Send("bell\r");
       },
       101, "Runtime error 101 at WriteBell.", "", "/dev/full"},
      // A closed stream is no descriptor for the program's own files: input
      // from it has ended, output to it fails.
      {"a bell on a standard output that is closed",
       [](PtySession& s) {
         s.Send("c");
         ASSERT_TRUE(WaitForPrompt(s, kArrow, "Name of script configuration to view/change?"));
         s.Send("bell\r");
       },
       101, "Runtime error 101 at WriteBell.", "", kClosedStream},
      {"standard input and output closed", [](PtySession& s) { s.Send("s"); }, 1,
       "standard input has ended", kClosedStream, kClosedStream},
  };
  return exits;
}

// The shell's prompt comes at the start of a line, after the program's
// last words, whichever way the program ends; and the terminal is as it
// was.
using MenuExit = RowTest<Exit>;

TEST_P(MenuExit, LeavesTheCursorAtTheStartOfALine) {
  ScratchFolder folder;
  folder.Write("BELL.DAT", "#Ring \a here\r\n");
  PtyOptions options = InFolder(folder);
  options.stdinFile = row.stdinFile == "folder" ? folder.Path() : row.stdinFile;
  options.stdoutFile = row.stdoutFile;
  PtySession s(options);
  ASSERT_TRUE(MenuIsUp(s)) << row.name;
  row.leave(s);
  EXPECT_EQ(s.WaitForExit(), row.status) << row.name;
  Shows last{.column = 1};
  if (!row.shown.empty()) last.texts = {row.shown};
  EXPECT_TRUE(s.WaitForScreenThat("the cursor at the start of an empty row after the last words",
                                  [&] { return s.Showing(last) && s.Row(s.CursorRow()).empty(); }))
      << row.name;
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << row.name;
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, MenuExit, ::testing::ValuesIn(Exits()), ByRowName());

}  // namespace
