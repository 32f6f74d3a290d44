/*
 * Checks the screen driver: how written bytes move the cursor, wrap, scroll and draw, and how keys
 * are read back. A test places the cursor, writes through ScreenWrite or ShowLine, and reads the
 * cells and cursor from the fixture's console. Console rows and columns count from 1, while a
 * Position counts from 0, so expected values differ by one between the two.
 */
#include "console/screen_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/prompts.h"
#include "support/test_support.h"

namespace {

struct DriverFixture : Fixture {
  // The row count goes to the base first, because InitScreenDriver takes the number of rows from
  // the screen.
  explicit DriverFixture(int rows = 25) : Fixture(rows) { InitScreenDriver(ctx); }
  // Takes the column before the row, both from 1, whereas a Position holds the row first: At(10,
  // 4) sets {3, 9}.
  void At(int column, int row) { SetCursor(ctx, DialogueCell(column, row)); }
};

TEST(ScreenDriver, CursorMovesByTheCharacterRules) {
  struct Row {
    const char* name;
    int column, row;  // start
    std::string text;
    int endColumn, endRow;
  };
  // Tab stops are the multiples of 8 themselves, so a tab from 1 goes to 8 and one from 8 to 16;
  // the last stop is column 80, where a further tab stays.
  const Row rows[] = {
      {"tab from 1", 1, 3, "\t", 8, 3},
      {"tab from 8", 8, 3, "\t", 16, 3},
      {"tab from 79", 79, 3, "\t", 80, 3},
      {"tab from 80 stays", 80, 3, "\t", 80, 3},
      {"backspace in column 1", 1, 3, "\b", 1, 3},
      {"backspace moves left", 5, 3, "\b", 4, 3},
      {"line feed keeps the column", 7, 3, "\n", 7, 4},
      {"return keeps the row", 7, 3, "\r", 1, 3},
      {"a character moves right", 7, 3, "x", 8, 3},
      {"column 80 wraps at once", 80, 3, "x", 1, 4},
      {"bell moves nothing", 7, 3, "\a", 7, 3},
  };
  for (const Row& r : rows) {
    DriverFixture f;
    f.At(r.column, r.row);
    ScreenWrite(f.ctx, r.text);
    EXPECT_EQ(f.console.CursorColumn(), r.endColumn) << r.name;
    EXPECT_EQ(f.console.CursorRow(), r.endRow) << r.name;
  }
}

// Glyphs are drawn a run at a time: a run ends at a control character and
// at the row's end, where the cursor wraps (and the bottom row scrolls).
TEST(ScreenDriver, RunsOfGlyphsWrapScrollAndStopAtControlCharacters) {
  struct Row {
    const char* name;
    Position start;  // counted from 0
    std::string text;
    std::vector<std::pair<int, std::string>> lines;  // row (from 1) and its text
    int endColumn, endRow;
  };
  const std::string ninety = std::string(10, 'a') + std::string(80, 'b');
  // In the second row, BS steps back so that X replaces b, the tab leads from column 3 to 8 for Y,
  // and CR returns so that Z replaces a. In the third, ten a's fill row 25 and scroll it, then
  // eighty b's do the same, so the a's end on row 23.
  const Row rows[] = {
      {"a run wraps at the row's end",
       {2, 74},
       "abcdefghij",
       {{3, std::string(74, ' ') + "abcdef"}, {4, "ghij"}},
       5,
       4},
      {"control characters split the runs",
       {2, 0},
       "ab\bX\tY\rZ",
       {{3, "ZX     Y"}, {4, ""}},
       2,
       3},
      {"a run on the bottom row scrolls at each wrap",
       {24, 70},
       ninety,
       {{23, std::string(70, ' ') + std::string(10, 'a')}, {24, std::string(80, 'b')}, {25, ""}},
       1,
       25},
      {"past the last column a glyph is not drawn, and wraps",
       {2, 99},
       "ab",
       {{3, ""}, {4, "b"}},
       2,
       4},
  };
  for (const Row& r : rows) {
    DriverFixture f;
    SetCursor(f.ctx, r.start);
    ScreenWrite(f.ctx, r.text);
    for (const auto& [row, text] : r.lines) EXPECT_EQ(f.console.Line(row), text) << r.name;
    EXPECT_EQ(f.console.CursorColumn(), r.endColumn) << r.name;
    EXPECT_EQ(f.console.CursorRow(), r.endRow) << r.name;
  }
}

TEST(ScreenDriver, EightyCharactersAndALineEndLeaveAnEmptyRow) {
  DriverFixture f;
  // The 80th character has already wrapped the cursor to row 2, so the line end moves it on to row
  // 3.
  ShowLine(f.ctx, std::string(80, 'a'));
  ShowLine(f.ctx, "next");
  EXPECT_EQ(f.console.Line(1), std::string(80, 'a'));
  EXPECT_EQ(f.console.Line(2), "");
  EXPECT_EQ(f.console.Line(3), "next");
}

TEST(ScreenDriver, TheLastRowScrollsOnALineEndAndOnColumn80) {
  DriverFixture f;
  f.At(1, 1);
  ScreenWrite(f.ctx, "top");
  f.At(1, 25);
  ScreenWrite(f.ctx, "bottom\r\n");
  EXPECT_EQ(f.console.Line(1), "");  // "top" scrolled away
  EXPECT_EQ(f.console.Line(24), "bottom");
  EXPECT_EQ(f.console.CursorRow(), 25);
  EXPECT_EQ(f.console.CursorColumn(), 1);

  // Column 80 of the last row wraps as soon as it is filled, so this single character scrolls the
  // screen without a line end.
  f.At(80, 25);
  ScreenWrite(f.ctx, "z");
  EXPECT_EQ(f.console.Line(24), std::string(79, ' ') + "z");
  EXPECT_EQ(f.console.Line(23), "bottom");
  EXPECT_EQ(f.console.CursorRow(), 25);
  EXPECT_EQ(f.console.CursorColumn(), 1);
}

TEST(ScreenDriver, EveryOtherCodeIsDrawnAsItsGlyph) {
  DriverFixture f;
  std::string codes;
  // Left out are 7 to 10 and 13, which ring the bell or move the cursor instead of being drawn.
  // Eleven codes stay within one row, so code i is found in column i + 1.
  for (int c : {0, 1, 6, 11, 12, 14, 27, 31, 127, 128, 255}) codes.push_back(static_cast<char>(c));
  ScreenWrite(f.ctx, codes);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Glyph 0 of the code page is a blank.
    unsigned char drawn = codes[i] == 0 ? ' ' : static_cast<unsigned char>(codes[i]);
    EXPECT_EQ(f.console.Cell(1, static_cast<int>(i) + 1), drawn)
        << "code " << static_cast<int>(static_cast<unsigned char>(codes[i]));
  }
}

TEST(ScreenDriver, BellGoesToStandardOutputOnly) {
  DriverFixture f;
  ScreenWrite(f.ctx, "a\ab");
  EXPECT_EQ(f.console.Stdout(), "\a");
  EXPECT_EQ(f.console.Line(1), "ab");
  // Output fails only from here on, after the successful bell has been checked.
  f.console.SetStdoutFails(true);
  try {
    ScreenWrite(f.ctx, "\a");
    FAIL() << "a failed bell must end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 101);
    EXPECT_EQ(e.message.rfind("Runtime error 101 at ", 0), 0u) << e.message;
  }
}

TEST(ScreenDriver, RowCountFromTheScreenUnlessOvcrt) {
  struct Row {
    const char* name;
    const char* ovcrt;  // null: unset
    int rows;
  };
  // An empty OVCRT counts as unset; with a value, the driver keeps to 25 rows although the screen
  // has 43.
  const Row rows[] = {
      {"the screen's rows", nullptr, 43},
      {"OVCRT set", "1", 25},
      {"OVCRT empty", "", 43},
  };
  for (const Row& r : rows) {
    // The plain Fixture is used because OVCRT must be in place before InitScreenDriver looks at
    // it; DriverFixture would already have run it.
    Fixture f(43);
    if (r.ovcrt) f.console.SetEnv("OVCRT", r.ovcrt);
    InitScreenDriver(f.ctx);
    EXPECT_EQ(f.ctx.state.Screen.ScreenRows, r.rows) << r.name;
  }
}

TEST(ScreenDriver, ClearScreenBlanksAndHomes) {
  DriverFixture f;
  ShowLine(f.ctx, "text");
  ClearScreen(f.ctx);
  EXPECT_EQ(f.console.Text(), "");
  EXPECT_EQ(f.console.CursorRow(), 1);
  EXPECT_EQ(f.console.CursorColumn(), 1);
  SetCursor(f.ctx, DialogueCell(10, 4));
  // GetCursorRow reports the row alone and leaves the column 0, even though the cursor stands in
  // column 10.
  EXPECT_EQ(GetCursorRow(f.ctx), (Position{3, 0}));
  EXPECT_EQ(f.console.CursorColumn(), 10);
}

TEST(Keyboard, AnExtendedKeyIsPendingUntilItsScanCodeIsRead) {
  DriverFixture f;
  f.console.PressExtended(0x51);
  f.console.PressKey('a', 0x1E);
  ASSERT_TRUE(KeyPressed(f.ctx));
  EXPECT_EQ(ReadKey(f.ctx), 0);
  EXPECT_TRUE(KeyPressed(f.ctx));
  // The scan code comes out before the letter queued behind it, so a caller that gets 0 must read
  // once more to learn which key it was.
  EXPECT_EQ(ReadKey(f.ctx), 0x51);
  EXPECT_EQ(ReadKey(f.ctx), 'a');
  f.console.PressKey(0, 0);
  EXPECT_EQ(ReadKey(f.ctx), 0);
  // With both codes 0 there is no scan code to hand over, and nothing stays pending for the next
  // read.
  EXPECT_EQ(f.ctx.state.Screen.PendingScanCode, 0);
}

}  // namespace
