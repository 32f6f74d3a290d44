#include "console/prompts.h"

#include <gtest/gtest.h>

#include "console/screen_driver.h"
#include "support/test_support.h"

namespace {

struct PromptFixture : Fixture {
  PromptFixture() { InitScreenDriver(ctx); }
};

TEST(RedirectedInput, LinesAreCutKeptAsTypedAndEndAtItsEnd) {
  struct Row {
    const char* name;
    std::string input;
    std::vector<std::string> answers;
  };
  const Row rows[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two", ""}},
      {"LF alone ends a line", "one\ntwo\n", {"one", "two", ""}},
      {"CR alone ends a line", "one\rtwo", {"one", "two", ""}},
      {"blanks are kept", "  a b  \r\n", {"  a b  "}},
      {"empty line", "\r\nx\r\n", {"", "x"}},
      {"over-long line cut, rest skipped",
       std::string(100, 'a') + "\r\nnext\r\n",
       {std::string(79, 'a'), "next"}},
      {"Ctrl-Z ends input",
       "ab\x1a"
       "cd\r\nlater\r\n",
       {"ab", "", ""}},
      {"no line end at the end", "last", {"last", ""}},
  };
  for (const Row& r : rows) {
    PromptFixture f;
    f.console.RedirectStdin(r.input);
    for (std::size_t i = 0; i < r.answers.size(); ++i) {
      AskAnswer(f.ctx, "? ");
      EXPECT_EQ(f.ctx.state.Answer.Str(), r.answers[i]) << r.name << " answer " << i;
    }
  }
}

TEST(RedirectedInput, AskReplyKeeps255AndPromptsAreNotEchoedWithTheAnswer) {
  PromptFixture f;
  f.console.AddInputLine(std::string(300, 'r'));
  AskReply(f.ctx, "Sure? ");
  EXPECT_EQ(f.ctx.state.ReplyText.Length(), 255u);
  EXPECT_EQ(f.console.Line(1), "Sure?");
  EXPECT_EQ(f.console.CursorColumn(), 7);
}

TEST(RedirectedInput, AFailedReadEndsTheProgramWithARuntimeError) {
  PromptFixture f;
  f.console.RedirectStdin("x");
  f.console.SetStdinFails(true);
  try {
    AskAnswer(f.ctx, "? ");
    FAIL() << "expected the program to end";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 100);
    EXPECT_EQ(e.message, "Runtime error 100 at ReadInputLine.\r\n");
  }
}

TEST(Prompts, AJoinedPromptIsShownCutTo255) {
  PromptFixture f;
  f.console.AddInputLine("");
  AskAnswer(f.ctx, std::string(300, 'p'));
  // 255 characters: three full rows and 15 on the fourth.
  EXPECT_EQ(f.console.Line(4), std::string(15, 'p'));
  EXPECT_EQ(f.console.Line(5), "");
}

TEST(ConsoleInput, TheLineEditorEditsAndEchoesWhereThePromptEnded) {
  struct Row {
    const char* name;
    std::vector<KeyStroke> keys;
    std::string answer;
    std::string echoed;  // row 1 after the line
  };
  auto keys = [](std::string_view s) {
    std::vector<KeyStroke> out;
    for (char c : s) out.push_back({static_cast<std::uint8_t>(c), 0});
    return out;
  };
  auto plus = [](std::vector<KeyStroke> a, std::vector<KeyStroke> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const KeyStroke left{0, 0x4B}, home{0, 0x47}, end{0, 0x4F}, del{0, 0x53}, right{0, 0x4D};
  const Row rows[] = {
      {"plain", keys("abc\r"), "abc", "> abc"},
      {"backspace", keys("abx\bc\r"), "abc", "> abc"},
      {"left and insert", plus(keys("ac"), plus({left}, keys("b\r"))), "abc", "> abc"},
      {"home and delete", plus(keys("xabc"), plus({home, del}, keys("\r"))), "abc", "> abc"},
      {"home, end", plus(keys("bc"), plus({home}, plus(keys("a"), plus({end}, keys("d\r"))))),
       "abcd", "> abcd"},
      {"right past the end", plus(keys("ab"), plus({right, right}, keys("c\r"))), "abc", "> abc"},
      {"escape empties", keys("wrong\x1bok\r"), "ok", "> ok"},
      {"ctrl-u empties", keys("wrong\x15ok\r"), "ok", "> ok"},
      {"control keys refused", keys("a\x01\tb\r"), "ab", "> ab"},
  };
  for (const Row& r : rows) {
    PromptFixture f;
    for (KeyStroke k : r.keys) f.console.PressKey(k.charCode, k.scanCode);
    AskAnswer(f.ctx, "> ");
    EXPECT_EQ(f.ctx.state.Answer.Str(), r.answer) << r.name;
    EXPECT_EQ(f.console.Line(1), r.echoed) << r.name;
    EXPECT_EQ(f.console.CursorRow(), 2) << r.name;
    EXPECT_EQ(f.console.CursorColumn(), 1) << r.name;
  }
}

TEST(ConsoleInput, At127CharactersTheBellRefusesMore) {
  PromptFixture f;
  f.console.TypeLine(std::string(130, 'k'));
  AskReply(f.ctx, "");
  EXPECT_EQ(f.ctx.state.ReplyText.Length(), 127u);
  EXPECT_EQ(f.console.Beeps(), 3);
}

TEST(ConsoleInput, AnswerKeeps79AndCtrlZEndsInputForGood) {
  PromptFixture f;
  f.console.TypeLine(std::string(100, 'a'));
  f.console.TypeKeys("xy\x1a");
  AskAnswer(f.ctx, "");
  EXPECT_EQ(f.ctx.state.Answer.Length(), 79u);
  AskAnswer(f.ctx, "");
  EXPECT_EQ(f.ctx.state.Answer.Str(), "xy");
  EXPECT_TRUE(f.ctx.state.InputEnded);
  AskAnswer(f.ctx, "");  // no key is read any more
  EXPECT_EQ(f.ctx.state.Answer.Str(), "");
}

TEST(ConsoleInput, ALongLineOnTheLastRowScrollsAndStillEdits) {
  PromptFixture f;
  SetCursor(f.ctx, 70, 25);
  f.console.TypeKeys("0123456789ABCDEF");
  f.console.PressExtended(0x47);  // Home
  f.console.TypeLine("+");
  AskAnswer(f.ctx, "");
  EXPECT_EQ(f.ctx.state.Answer.Str(), "+0123456789ABCDEF");
  EXPECT_EQ(f.console.Line(23), std::string(69, ' ') + "+0123456789");
  EXPECT_EQ(f.console.Line(24), "ABCDEF");
}

TEST(InputEnded, HaltInputEndedEndsTheProgramWithAClearMessage) {
  try {
    HaltInputEnded("the file name prompt");
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_NE(e.status, 0);
    EXPECT_NE(e.message.find("standard input has ended"), std::string::npos) << e.message;
  }
}

}  // namespace
