// The main menu on a real terminal: the program run on a pseudo-terminal,
// its screen read back through a terminal emulator.
#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "support/menu_screen.h"

namespace {

const std::string kPrompt = "                 [ S,C,I,D,Q ] Please Enter Your Choice ===>";
const std::string kClosing = "                         Thank you for using Brindset.";

::testing::AssertionResult MenuIsUp(PtySession& s) {
  if (!s.WaitForText("Please Enter Your Choice ===>")) {
    return ::testing::AssertionFailure() << "no menu; the screen shows:\n" << s.ScreenText();
  }
  if (!s.WaitForCursor(15, 62)) {
    return ::testing::AssertionFailure()
           << "cursor at " << s.CursorRow() << "," << s.CursorColumn();
  }
  return ::testing::AssertionSuccess();
}

TEST(MenuOnTerminal, ShowsTheMenuWithTheCursorInColumn62OfRow15) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));

  for (std::size_t r = 0; r < kMenuScreen.size(); ++r) {
    EXPECT_EQ(s.Row(static_cast<int>(r + 1)), Trimmed(kMenuScreen[r])) << "row " << r + 1;
  }
  for (int r = 16; r <= 25; ++r) EXPECT_EQ(s.Row(r), "") << "row " << r;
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
  ASSERT_TRUE(s.WaitForText("that again?"));
  EXPECT_EQ(s.Row(15), kPrompt + "    Oops!  Wanna try");
  EXPECT_EQ(s.Row(16), " that again?");
  EXPECT_TRUE(s.WaitForCursor(18, 1));
}

TEST(MenuOnTerminal, ALoneEscIsOneWrongKey) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Send(pty_keys::kEsc);
  ASSERT_TRUE(s.WaitForText("that again?"));
  ASSERT_TRUE(s.WaitForCursor(18, 1));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(s.Row(18), "q");  // one message, not one for each byte
}

TEST(MenuOnTerminal, ACharacterOutsideTheCodePageRingsTheBell) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("\xE2\x82\xAC");  // the euro sign
  ASSERT_TRUE(s.WaitUntil([&] { return s.Bells() == 1; }));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(s.Row(15), kPrompt + " q");  // no wrong-key message came
}

struct WayOut {
  const char* name;
  std::string keys;
  int status;
  bool closingLine;
};

TEST(MenuOnTerminal, WaysOutEndWithTheirStatusAndLeaveTheScreen) {
  const WayOut ways[] = {
      {"Q", "Q", 0, true},
      {"q", "q", 0, true},
      {"PgDn (scan code of Q)", std::string(pty_keys::kPgDn), 0, true},
      {"Ctrl-C", std::string(pty_keys::kCtrlC), 255, false},
  };
  for (const WayOut& way : ways) {
    PtySession s;
    ASSERT_TRUE(MenuIsUp(s)) << way.name;
    s.Send(way.keys);
    EXPECT_EQ(s.WaitForExit(), way.status) << way.name;
    std::string screen = s.ScreenText();
    EXPECT_EQ(screen.find(kClosing) != std::string::npos, way.closingLine) << way.name << screen;
    EXPECT_NE(screen.find("Brindlex SysOp Configuration Program"), std::string::npos) << way.name;
    EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << way.name;
  }
}

TEST(MenuOnTerminal, QuitLeavesTheClosingLineAndTheCursorBelowIt) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("q");
  ASSERT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(s.Row(15), kPrompt + " q");
  EXPECT_EQ(s.Row(16), "");
  EXPECT_EQ(s.Row(17), kClosing);
  EXPECT_EQ(s.CursorRow(), 18);
  EXPECT_EQ(s.CursorColumn(), 1);
}

}  // namespace
