/*
 * Checks the prompts when answers come from redirected standard input, and how the program ends
 * when that input fails or runs out. Tests queue input, call AskAnswer or AskReply, and compare
 * the context's state with the screen. An ending program shows up as a ProgramExit exception,
 * whose status and texts are checked.
 */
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
  // Each entry in answers is one more ask, so a closing "" shows that asking past the end gives an
  // empty answer. Ctrl-Z drops the rest of its own line and the lines after it; its literal is
  // split because c and d would otherwise be read as hexadecimal digits of the escape.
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
  // The prompt's 6 characters, its blank included, leave the cursor in column 7; an echoed answer
  // would have moved it on.
  EXPECT_EQ(f.console.CursorColumn(), 7);
}

TEST(RedirectedInput, AFailedReadEndsTheProgramWithARuntimeError) {
  PromptFixture f;
  f.console.RedirectStdin("x");
  // A byte is still waiting, so the error comes from the failing read and not from the end of the
  // input.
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
  // The empty line lets the ask return; only the prompt is of interest. Uncut, its 300 characters
  // would put 60 on row 4.
  f.console.AddInputLine("");
  AskAnswer(f.ctx, std::string(300, 'p'));
  // 255 characters: three full rows and 15 on the fourth.
  EXPECT_EQ(f.console.Line(4), std::string(15, 'p'));
  EXPECT_EQ(f.console.Line(5), "");
}

TEST(InputEnded, HaltInputEndedEndsTheProgramWithAClearMessage) {
  try {
    HaltInputEnded("the file name prompt");
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_NE(e.status, 0);
    EXPECT_EQ(e.message, "") << "nothing on standard output";
    // A result of 0 from rfind with start 0 means that the note begins with this text; what
    // follows is left open.
    EXPECT_EQ(e.note.rfind("brindset: standard input has ended", 0), 0u) << e.note;
  }
}

}  // namespace
