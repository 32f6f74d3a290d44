#include "script/item_editors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/prompts.h"
#include "console/screen_driver.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

constexpr const char* kRuler =
    "       [-----------------------------------------------------------------]";
// Stands on row 1 before an editor runs; if it is still there afterwards, the screen was not
// cleared.
constexpr const char* kOldScreen = "old screen";

struct EditorFixture : Fixture {
  EditorFixture() {
    InitScreenDriver(ctx);
    ShowLine(ctx, kOldScreen);  // tells whether the editor cleared the screen
  }
};

using Editor = void (*)(Context&);

struct Kind {
  const char* name;
  Editor edit;
  const char* prompt;
  // Points to the state field in which this editor keeps the text it shows, without the marker.
  // Being a pointer to member, it works with the state of any fixture.
  BoundedText<79> ProgramState::*itemText;
};

const Kind kBulletin = {"bulletin", EditBulletin,
                        "   Change this BULLETIN, enter spaces to delete, ENTER to accept",
                        &ProgramState::BulletinText};
const Kind kBulletinComment = {
    "bulletin comment", EditBulletinComment,
    "   Change this bulletin COMMENT, enter spaces to delete, ENTER to accept",
    &ProgramState::BulletinCommentText};
const Kind kBulletinQuestion = {
    "bulletin question", EditBulletinQuestion,
    "   Change this bulletin QUESTION, enter spaces to delete, ENTER to accept",
    &ProgramState::BulletinQuestionText};
const Kind kScriptComment = {
    "script comment", EditScriptComment,
    "   Change this script COMMENT, enter spaces to delete, ENTER to accept",
    &ProgramState::ScriptCommentText};
const Kind kScriptQuestion = {
    "script question", EditScriptQuestion,
    "   Change this script QUESTION, enter spaces to delete, ENTER to accept",
    &ProgramState::ScriptQuestionText};

// The lines that one editor run leaves, as the virtual console shows them:
// 80 columns wide, trailing blanks dropped; redirected replies are not echoed.
std::vector<std::string> EditorScreen(const std::string& prompt, const std::string& item) {
  std::vector<std::string> lines = {"", prompt, kRuler};
  const std::string shown = "Enter = " + item;
  // A row holds 80 characters. With an item of 79 the text is 8 + 79 = 87 long, so it fills one
  // row and leaves 7 characters for the next.
  for (std::size_t at = 0; at < shown.size(); at += 80) lines.push_back(shown.substr(at, 80));
  lines.push_back("------>");
  // Line drops trailing blanks, so the expected rows must lose them too; an empty item leaves just
  // "Enter =".
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

auto ReplyRows() {
  struct Row {
    const char* name;
    const Kind& kind;
    std::string current;  // LineText on entry
    std::string reply;
    std::string item;  // the item text, as the "Enter = " line shows it
    std::string line;  // LineText afterwards
    bool kept;
  };
  const std::string long100(100, 'L');
  return std::vector<Row>{
      {"creating: ENTER deletes", kScriptQuestion, " ", "", " ", " ", false},
      {"creating: a typed question", kScriptQuestion, " ", "Hello world", " ", "#Hello world",
       true},
      {"inner and trailing blanks are kept", kBulletinComment, " ", "a  b  ", " ", "&a  b  ", true},
      {"review: ENTER keeps", kScriptQuestion, "What is your name?", "", "What is your name?",
       "#What is your name?", true},
      {"blanks delete", kBulletinQuestion, "Q", "   ", "Q", " ", false},
      {"a leading blank deletes whatever follows", kScriptComment, "C", " new", "C", " ", false},
      {"a marker alone keeps the marker alone", kBulletinQuestion, "", "", "", "*", true},
      {"a long current text shows and keeps 79", kBulletinComment, long100, "",
       std::string(79, 'L'), "&" + std::string(79, 'L'), true},
      {"a long reply keeps 79", kScriptQuestion, "q", long100, "q", "#" + std::string(79, 'L'),
       true},
      {"a bulletin reply is upper-cased", kBulletin, "bull1", "bull2", "bull1", "%BULL2", true},
      {"an accepted bulletin is not", kBulletin, "bull1", "", "bull1", "%bull1", true},
      {"other replies keep their case", kBulletinQuestion, "x", "Why?", "x", "*Why?", true},
      {"a script comment drops its leading ;", kScriptComment, ";Welcome", "", "Welcome",
       "@Welcome", true},
      {"only one ; is dropped", kScriptComment, ";;x", "", ";x", "@;x", true},
      {"a comment without ; stays", kScriptComment, "plain", "", "plain", "@plain", true},
      {"other items keep a leading ;", kScriptQuestion, ";q", "", ";q", "#;q", true},
  };
}

using ItemEditorReply = RowTest<decltype(ReplyRows())::value_type>;

TEST_P(ItemEditorReply, TakeAReplyAcceptTheCurrentTextOrDeleteTheItem) {
  EditorFixture f;
  ProgramState& s = f.ctx.state;
  s.LineText = row.current;
  s.ItemKept = !row.kept;
  f.console.AddInputLine(row.reply);
  row.kind.edit(f.ctx);
  EXPECT_EQ(s.LineText.Str(), row.line) << row.name;
  EXPECT_EQ(s.ItemKept, row.kept) << row.name;
  EXPECT_EQ((s.*row.kind.itemText).Str(), row.item) << row.name;
  // Whether cleared or not, the editor's lines stand at the bottom.
  const int top = f.console.Line(1) == kOldScreen ? 2 : 1;
  const std::vector<std::string> screen = EditorScreen(row.kind.prompt, row.item);
  for (std::size_t i = 0; i < screen.size(); ++i) {
    EXPECT_EQ(f.console.Line(top + static_cast<int>(i)), screen[i]) << row.name << " line " << i;
  }
  EXPECT_EQ(f.console.CursorColumn(), 9) << row.name << ": the reply is read after the arrow";
}

INSTANTIATE_TEST_SUITE_P(ItemEditors, ItemEditorReply, ::testing::ValuesIn(ReplyRows()),
                         ByRowName());

TEST(ItemEditors, EnterEqualsShowsTheBlankOfANewItem) {
  EditorFixture f;
  f.ctx.state.LineText = " ";
  f.console.AddInputLine("");
  EditScriptQuestion(f.ctx);
  // The cursor is still on the arrow's row, and the current text stands on the row above it.
  const int row = f.console.CursorRow() - 1;
  EXPECT_EQ(f.console.Line(row), "Enter =");
  // "Enter = " fills columns 1 to 8, so column 9 holds the item's own blank, which Line would
  // drop.
  EXPECT_EQ(f.console.Cell(row, 9), ' ');
}

auto ClearRows() {
  struct Row {
    const char* name;
    const Kind& kind;
    bool flagBefore;
    bool cleared;
    bool flagAfter;
  };
  return std::vector<Row>{
      {"bulletin, flag clear", kBulletin, false, true, true},
      {"bulletin, flag set", kBulletin, true, true, true},
      {"bulletin comment", kBulletinComment, false, false, false},
      {"bulletin comment keeps the flag", kBulletinComment, true, false, true},
      {"bulletin question", kBulletinQuestion, true, false, true},
      {"bulletin question keeps the flag", kBulletinQuestion, false, false, false},
      {"script comment, flag set", kScriptComment, true, true, false},
      {"script comment, flag clear", kScriptComment, false, true, false},
      {"script question after a comment", kScriptQuestion, false, false, true},
      {"script question after a question", kScriptQuestion, true, true, true},
  };
}

using ItemEditorClear = RowTest<decltype(ClearRows())::value_type>;

TEST_P(ItemEditorClear, ClearTheScreenAndSetTheQuestionFlagByTheirRow) {
  EditorFixture f;
  f.ctx.state.ClearBeforeQuestion = row.flagBefore;
  f.ctx.state.LineText = "text";
  f.console.AddInputLine("");
  row.kind.edit(f.ctx);
  EXPECT_EQ(f.console.Line(1) != kOldScreen, row.cleared) << row.name;
  EXPECT_EQ(f.ctx.state.ClearBeforeQuestion, row.flagAfter) << row.name;
}

INSTANTIATE_TEST_SUITE_P(ItemEditors, ItemEditorClear, ::testing::ValuesIn(ClearRows()),
                         ByRowName());

// The flag is not set here: the test relies on its being set in a new state, as a script question
// clears the screen only then.
TEST(ItemEditors, TheFirstScriptQuestionOfARunStartsOnACleanScreen) {
  EditorFixture f;
  f.ctx.state.LineText = "Q1";
  f.console.AddInputLine("");
  EditScriptQuestion(f.ctx);
  EXPECT_NE(f.console.Line(1), kOldScreen);
}

// The comment resets the flag, so the first question is drawn below it, and that question sets the
// flag again for the next one. The order of the three calls is what is tested.
TEST(ItemEditors, AQuestionBehindAScriptCommentFollowsOnItsScreen) {
  EditorFixture f;
  ProgramState& s = f.ctx.state;
  s.LineText = ";Hello";
  f.console.AddInputLine("");
  EditScriptComment(f.ctx);
  EXPECT_EQ(s.LineText.Str(), "@Hello");
  s.LineText = "Q1";
  f.console.AddInputLine("");
  EditScriptQuestion(f.ctx);
  EXPECT_EQ(f.console.Line(4), "Enter = Hello") << "the comment is still on the screen";
  // The comment fills rows 1 to 5, its arrow on row 5. The question goes on at row 6 with its
  // prompt, then the ruler on 7 and its text on 8.
  EXPECT_EQ(f.console.Line(8), "Enter = Q1");
  // The next question always starts a clean screen.
  s.LineText = "Q2";
  f.console.AddInputLine("");
  EditScriptQuestion(f.ctx);
  EXPECT_EQ(f.console.Line(4), "Enter = Q2");
  // Row 9 held the arrow of Q1, so an empty row here shows that the screen was cleared.
  EXPECT_EQ(f.console.Line(9), "");
}

TEST(ItemEditors, TypedAtTheConsoleTheReplyIsEchoedAfterTheArrow) {
  EditorFixture f;
  f.ctx.state.LineText = "old";
  // TypeLine acts as the keyboard and is echoed, unlike the replies queued with AddInputLine in
  // the other tests.
  f.console.TypeLine("new text");
  EditBulletinComment(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), "&new text");
  // The old text is on row 1, so the editor's five rows are 2 to 6 and the arrow comes last.
  EXPECT_EQ(f.console.Line(6), "------> new text");
}

}  // namespace
