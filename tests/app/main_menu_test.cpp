#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/virtual/virtual_console.h"
#include "support/console_files.h"
#include "support/test_support.h"

namespace {

const char* kPrompt = "                 [ S,C,I,D,Q ] Please Enter Your Choice ===> ";

RunResult RunWithKeys(Fixture& f) {
  try {
    return RunProgram(f.ctx);
  } catch (const ScriptExhausted&) {
    return {-1, "script exhausted"};
  }
}

TEST(MainMenu, DrawsTheMenuAndWaitsInColumn62OfLine15) {
  Fixture f;
  RunResult r = RunWithKeys(f);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(f.console.Line(3), "                     Brindlex SysOp Configuration Program");
  EXPECT_EQ(f.console.Line(5), "     Brindset v" BRINDSET_VERSION ", " BRINDSET_RELEASE_DATE);
  EXPECT_EQ(f.console.Line(8), "                (S) Setup an Brindlex Configuration (.CNF)");
  EXPECT_EQ(f.console.Line(10), "                (C) Change or Review a Script data (.DAT) file");
  EXPECT_EQ(f.console.Line(12), "                (Q) Quit Configuration Program");
  EXPECT_EQ(f.console.Line(15), std::string(kPrompt).substr(0, 60));
  EXPECT_EQ(f.console.CursorRow(), 15);
  EXPECT_EQ(f.console.CursorColumn(), 62);
}

TEST(MainMenu, QuitEchoesAndLeavesTheClosingLine) {
  Fixture f;
  f.console.TypeKeys("q");
  RunResult r = RunWithKeys(f);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(f.console.Line(15), std::string(kPrompt) + "q");
  EXPECT_EQ(f.console.Line(16), "");
  EXPECT_EQ(f.console.Line(17), "                         Thank you for using Brindset.");
  EXPECT_EQ(f.console.CursorRow(), 18);
}

TEST(MainMenu, WrongKeyWrapsItsMessageAndKeepsPolling) {
  Fixture f;
  f.console.TypeKeys("xQ");
  RunResult r = RunWithKeys(f);
  EXPECT_EQ(r.status, 0);
  // 61 characters of prompt; the message starts in column 62 and wraps.
  std::string msg = "   Oops!  Wanna try that again?";
  EXPECT_EQ(f.console.Line(15), std::string(kPrompt) + msg.substr(0, 19));
  EXPECT_EQ(f.console.Line(16), msg.substr(19));
  EXPECT_EQ(f.console.Line(17), "");
  EXPECT_EQ(f.console.Line(18), "q");
}

TEST(MainMenu, ExtendedKeysArriveAsTwoCharacters) {
  // PgDn has the scan code of Q: a wrong-key message for the 0, then quit.
  Fixture f;
  f.console.PressExtended(0x51);
  RunResult r = RunWithKeys(f);
  EXPECT_EQ(r.status, 0) << "PgDn";
  EXPECT_EQ(f.console.Line(16), " that again?") << "PgDn";
  EXPECT_EQ(f.console.Line(18), "q") << "PgDn";
}

// A console that counts how the menu asks for its keys.
struct CountingConsole : VirtualConsole {
  KeyStroke WaitForKey() override {
    ++waits;
    return VirtualConsole::WaitForKey();
  }
  bool KeyWaiting() override {
    ++polls;
    return VirtualConsole::KeyWaiting();
  }
  int waits = 0;
  int polls = 0;
};

// The menu waits for each key in the console's one key wait: no poll loop
// that only a console which sleeps in its poll would make idle.
TEST(MainMenu, WaitsForEachKeyInTheConsolesKeyWait) {
  CountingConsole console;
  ConsoleFiles files(console);
  Context ctx(console, files);
  console.TypeKeys("x");
  console.PressExtended(0x48);  // an extended key: two characters, one key
  console.TypeKeys("q");
  const RunResult r = RunProgram(ctx);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(console.waits, 3);
  EXPECT_EQ(console.polls, 0);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

}  // namespace
