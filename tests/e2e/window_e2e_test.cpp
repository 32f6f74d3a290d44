// The program's window on terminals of other sizes: a clear blanks rows 1
// to ScreenRows and columns 1 to 80 and nothing else; and the echo of an
// answer on the last row moves the screen only when a character of the
// answer lands in column 80.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_dialogue.h"
#include "pty_session.h"
#include "support/menu_screen.h"
#include "support/row_names.h"

namespace {

// What another program left: every row full of its own text.
std::string Scribbled(int rows, int columns) {
  std::string out = "\x1b[H";
  for (int r = 0; r < rows; ++r) {
    if (r > 0) out += "\r\n";
    for (int c = 0; c < columns; ++c) out += static_cast<char>('A' + (r + c) % 26);
  }
  return out;
}

char32_t ScribbledAt(int row, int column) {
  return static_cast<char32_t>('A' + (row - 1 + column - 1) % 26);
}

struct Terminal {
  const char* name;
  int rows, columns;
  bool ovcrt;  // the window is 25 rows whatever the terminal's size
};

// The window shows the menu; every cell outside it what was there before.
::testing::AssertionResult WindowAloneShowsTheMenu(const PtySession& s, const Terminal& t) {
  for (int r = 1; r <= t.rows; ++r) {
    for (int c = 1; c <= t.columns; ++c) {
      bool inWindow = r <= 25 && c <= 80;
      char32_t want = ScribbledAt(r, c);
      if (inWindow) {
        const std::string& line = r <= 15 ? kMenuScreen[static_cast<std::size_t>(r - 1)] : "";
        want = c <= static_cast<int>(line.size()) ? static_cast<unsigned char>(line[c - 1]) : U' ';
      }
      if (s.CellChar(r, c) != want) {
        return ::testing::AssertionFailure() << "row " << r << ", column " << c << " shows U+"
                                             << std::hex << static_cast<unsigned>(s.CellChar(r, c));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<Terminal> Terminals() {
  return {
      {"wider and taller, OVCRT set", 40, 100, true},
      {"wider", 25, 100, false},
      {"taller, OVCRT set", 40, 80, true},
  };
}

using WindowOnTerminal = RowTest<Terminal>;

TEST_P(WindowOnTerminal, AClearBlanksTheWindowAndNothingOutsideIt) {
  ScratchFolder folder;
  PtyOptions options = InFolder(folder);
  options.rows = row.rows;
  options.columns = row.columns;
  options.screenBefore = Scribbled(row.rows, row.columns);
  if (row.ovcrt) options.env = {{"OVCRT", "1"}};
  PtySession s(options);
  auto menuShown = [&] {
    return s.CursorRow() == 15 && s.CursorColumn() == 62 && WindowAloneShowsTheMenu(s, row);
  };
  EXPECT_TRUE(s.WaitForScreenThat("the menu alone in the window", menuShown))
      << row.name << ", the first menu: " << WindowAloneShowsTheMenu(s, row).message();
  // D with no name comes back to a menu drawn on a cleared window.
  s.Send("d");
  ASSERT_TRUE(s.WaitForScreenThat("D's name prompt", [&] {
    return s.CursorColumn() == 9 && s.Row(s.CursorRow()).rfind("------>", 0) == 0;
  })) << row.name;
  s.Send("\r");
  EXPECT_TRUE(s.WaitForScreenThat("the menu alone in the window", menuShown))
      << row.name << ", the menu again: " << WindowAloneShowsTheMenu(s, row).message();
  s.Send(pty_keys::kCtrlC);
  EXPECT_EQ(s.WaitForExit(), 255) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Window, WindowOnTerminal, ::testing::ValuesIn(Terminals()), ByRowName());

const std::string kRuler = "       [----------------------------------------]";

TEST(Window, TheEchoOnTheLastRowScrollsOnlyWhenACharacterLandsInColumn80) {
  PtySession s;
  ASSERT_TRUE(WaitForMenu(s));
  // Five wrong keys take the cursor to the last row; D's prompt then
  // stands on it.
  s.Send("xxxxx");
  ASSERT_TRUE(s.WaitForCursor(25, 1));
  s.Send("d");
  ASSERT_TRUE(WaitForPrompt(s, kArrow, "Name of script configuration to delete?"));
  ASSERT_TRUE(s.WaitForScreen({.rows = {{24, kRuler}, {25, "------>"}}, .row = 25, .column = 9}));
  // 71 characters: the last in column 79; nothing has moved.
  const std::string typed(71, 'n');
  s.Send(typed);
  ASSERT_TRUE(
      s.WaitForScreen({.rows = {{24, kRuler}, {25, kArrow + typed}}, .row = 25, .column = 80}));
  // The 72nd lands in column 80: the line wraps and the screen scrolls.
  s.Send("m");
  ASSERT_TRUE(s.WaitForScreen(
      {.rows = {{23, kRuler}, {24, kArrow + typed + "m"}, {25, ""}}, .row = 25, .column = 1}));
  // Taken back, it leaves column 80 blank and moves nothing.
  s.Send("\x7f");
  EXPECT_TRUE(s.WaitForScreen(
      {.rows = {{23, kRuler}, {24, kArrow + typed}, {25, ""}}, .row = 24, .column = 80}));
  s.Send(pty_keys::kCtrlC);
  EXPECT_EQ(s.WaitForExit(), 255);
}

}  // namespace
