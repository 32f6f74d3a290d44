/*
 * Feeds scripted key strokes to the console line editor and checks the stored answer, the echoed
 * rows and the cursor. Each test queues its keys first, then calls AskAnswer, AskReply or
 * EditConsoleLine, which use up the keys and echo them on the fixture's screen. The answer is read
 * back from the context's state, and the later tests start near the bottom right corner, where
 * typing itself scrolls the screen.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include "console/prompts.h"
#include "console/screen_driver.h"
#include "support/test_support.h"

namespace {

struct PromptFixture : Fixture {
  // The base Fixture has built ctx by the time this body runs, so the driver is ready before a
  // test asks anything.
  PromptFixture() { InitScreenDriver(ctx); }
};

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
  // A character code of 0 marks an extended key, which only its scan code tells apart.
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
  // The line holds 127 characters, so the last 3 of these 130 each ring the bell, and ENTER is
  // still accepted.
  f.console.TypeLine(std::string(130, 'k'));
  AskReply(f.ctx, "");
  EXPECT_EQ(f.ctx.state.ReplyText.Length(), 127u);
  EXPECT_EQ(f.console.Beeps(), 3);
}

TEST(ConsoleInput, AnswerKeeps79AndCtrlZEndsInputForGood) {
  PromptFixture f;
  // All 100 characters fit the editor's line; the cut to 79 comes with Answer, and the other 21 do
  // not spill into the next answer.
  f.console.TypeLine(std::string(100, 'a'));
  f.console.TypeKeys("xy\x1a");
  AskAnswer(f.ctx, "");
  EXPECT_EQ(f.ctx.state.Answer.Length(), 79u);
  AskAnswer(f.ctx, "");
  EXPECT_EQ(f.ctx.state.Answer.Str(), "xy");
  EXPECT_TRUE(f.ctx.state.InputEnded);
  // The key script is empty by now, so an attempt to read would throw ScriptExhausted instead of
  // returning.
  AskAnswer(f.ctx, "");  // no key is read any more
  EXPECT_EQ(f.ctx.state.Answer.Str(), "");
}

TEST(ConsoleInput, ALongLineOnTheLastRowScrollsAndStillEdits) {
  PromptFixture f;
  SetCursor(f.ctx, DialogueCell(70, 25));
  f.console.TypeKeys("0123456789ABCDEF");
  f.console.PressExtended(0x47);  // Home
  f.console.TypeLine("+");
  AskAnswer(f.ctx, "");
  EXPECT_EQ(f.ctx.state.Answer.Str(), "+0123456789ABCDEF");
  // With "+" inserted, 11 characters fill columns 70 to 80 and the line wraps, which scrolls its
  // start to row 24; ENTER on the last row scrolls once more, to row 23.
  EXPECT_EQ(f.console.Line(23), std::string(69, ' ') + "+0123456789");
  EXPECT_EQ(f.console.Line(24), "ABCDEF");
}

// The line is typed from column 9 of the last row, below a ruler; the
// keys run out before ENTER, so the screen is as it was during typing.
struct LastRowFixture : PromptFixture {
  LastRowFixture() {
    console.KeepTranscript();
    // The ruler on row 24 shows whether the screen scrolled: it stays there until a scroll moves
    // it up.
    SetCursor(ctx, DialogueCell(1, 24));
    Write(ctx, "ruler");
    SetCursor(ctx, DialogueCell(9, 25));
  }
  void TypeWhileEchoing(std::string_view keys) {
    console.TypeKeys(keys);
    try {
      EditConsoleLine(ctx);
    } catch (const ScriptExhausted&) {
    }
  }
};

TEST(ConsoleInput, OnTheLastRowTheScreenScrollsOnlyWhenACharacterLandsInColumn80) {
  struct Row {
    const char* name;
    std::string keys;
    std::string row24, row25;
    int cursorRow, cursorColumn;
  };
  const std::string n71(71, 'n');
  // From column 9, 71 characters end in column 79 and the cursor waits in column 80. The 72nd
  // fills column 80 and scrolls; taking it back moves the cursor up to row 24, but the scroll is
  // not undone.
  const Row rows[] = {
      {"71 characters: the last in column 79", n71, "ruler", std::string(8, ' ') + n71, 25, 80},
      {"72: the last in column 80 wraps", n71 + "m", std::string(8, ' ') + n71 + "m", "", 25, 1},
      {"72 and one taken back", n71 + "m\b", std::string(8, ' ') + n71, "", 24, 80},
      {"emptied after 71", n71 + "\x1b", "ruler", "", 25, 9},
  };
  for (const Row& r : rows) {
    LastRowFixture f;
    f.TypeWhileEchoing(r.keys);
    EXPECT_EQ(f.console.Line(24), r.row24) << r.name;
    EXPECT_EQ(f.console.Line(25), r.row25) << r.name;
    EXPECT_EQ(f.console.CursorRow(), r.cursorRow) << r.name;
    EXPECT_EQ(f.console.CursorColumn(), r.cursorColumn) << r.name;
  }
}

}  // namespace
