#include "script/answer_check_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/prompts.h"
#include "console/screen_driver.h"
#include "formats/script_format.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

// Thirteen fields, each closed by a semicolon: minimum, maximum, edit type, keyword or number,
// adjust flag, six access values, branch flag and branch file. A tilde marks an access value that
// was not given.
constexpr const char* kDefaultLine = "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;";
// Written without the blanks that pad the rows on screen, because the console's Line drops
// trailing blanks. Type L is accepted as a reply although no row offers it.
const std::vector<std::string> kEditTypeMenu = {
    "   Enter [W] for word checking", "         [D] for phone number characters",
    "         [C] for number comparison", "         [B] for blank answer",
    "     or  [N] for no checking"};

struct CheckFixture : Fixture {
  CheckFixture() { InitScreenDriver(ctx); }
  void Answer(const std::vector<std::string>& replies) {
    for (const std::string& r : replies) console.AddInputLine(r);
  }
  // Every later read gives ENTER.
  void EnterEverywhere() { console.RedirectStdin(""); }
  // Compares whole rows, so the text must match from column 1 and carry no trailing blank. Used
  // where the row number does not matter to the test.
  bool Shows(const std::string& line) const {
    for (int r = 1; r <= console.Rows(); ++r) {
      if (console.Line(r) == line) return true;
    }
    return false;
  }
};

std::string Trimmed(std::string s) {
  // For a string of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(EditAnswerCheck, ANewCheckStartsFromTheDefaults) {
  CheckFixture f;
  f.ctx.state.LineText = " ";
  // One ENTER each for minimum, maximum and type.
  f.Answer({"", "", ""});
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), kDefaultLine);
  std::vector<std::string> screen = {
      "", "   Minimum length of caller answer to accept [ Enter = 01 ] --->",
      "   Maximum length of caller answer to keep [ Enter = 68 ] --->"};
  screen.insert(screen.end(), kEditTypeMenu.begin(), kEditTypeMenu.end());
  screen.push_back("   What type of editing would you like? [ Enter = N ] --->");
  screen.push_back("");
  // Rows count from 1 and the vector from 0, hence the + 1. The ten entries cover the blank first
  // row, two length prompts, five menu rows, the type prompt and the empty row after it.
  for (std::size_t i = 0; i < screen.size(); ++i) {
    EXPECT_EQ(f.console.Line(static_cast<int>(i) + 1), screen[i]) << "line " << i + 1;
  }
  // These replies are not echoed, so the cursor stays on the row of the last prompt. A further
  // question would have moved it past row 9.
  EXPECT_EQ(f.console.CursorRow(), 9) << "type N asks nothing more";
}

TEST(EditAnswerCheck, TheMenuLinesAreFortyCharactersWide) {
  // Drawn over a filled screen, the blanks that end each menu line show.
  CheckFixture f;
  for (int i = 0; i < 10; ++i) ShowLine(f.ctx, std::string(60, '#'));
  // Back to the top-left corner, so that the menu is drawn over the filled rows. The step moves to
  // a new row first, which puts the menu on rows 2 to 6.
  SetCursor(f.ctx, DialogueCell(1, 1));
  f.Answer({""});
  EditEditType(f.ctx);
  for (int row = 2; row <= 6; ++row) {
    const std::string& text = kEditTypeMenu[static_cast<std::size_t>(row - 2)];
    // The phone number row is exactly 40 characters long and gets no padding, while the word
    // checking row has 30 and gets ten blanks. A menu text longer than 40 would make this unsigned
    // subtraction wrap.
    EXPECT_EQ(f.console.Line(row).substr(0, 40), text + std::string(40 - text.size(), ' '))
        << "row " << row;
    // The # left in column 41 shows that the padding stops at 40.
    EXPECT_EQ(f.console.Cell(row, 41), '#') << "row " << row;
  }
}

auto LengthRows() {
  struct Row {
    const char* reply;
    const char* value;
  };
  return std::vector<Row>{
      {"5", "05"},  {"05", "05"},  {"0", "00"}, {"123", "12"},   {"abc", "00"}, {" ", "00"},
      {" 7", "00"}, {"1a2", "12"}, {"", "07"},  {"40000", "40"}, {"99", "99"},  {"10", "10"},
  };
}

using AnswerCheckLength = RowTest<decltype(LengthRows())::value_type>;

TEST_P(AnswerCheckLength, LengthRepliesGiveTwoDigits) {
  CheckFixture f;
  f.ctx.state.Check.MinLength = "07";
  f.ctx.state.Check.MaxLength = "07";
  f.Answer({row.reply, row.reply});
  EditMinLength(f.ctx);
  EditMaxLength(f.ctx);
  EXPECT_EQ(f.ctx.state.Check.MinLength.Str(), row.value) << "minimum, reply '" << row.reply;
  EXPECT_EQ(f.ctx.state.Check.MaxLength.Str(), row.value) << "maximum, reply '" << row.reply;
  EXPECT_EQ(f.console.Line(2), "   Minimum length of caller answer to accept [ Enter = 07 ] --->");
  EXPECT_EQ(f.console.Line(3), "   Maximum length of caller answer to keep [ Enter = 07 ] --->");
}

INSTANTIATE_TEST_SUITE_P(EditAnswerCheck, AnswerCheckLength, ::testing::ValuesIn(LengthRows()),
                         ReplyBy<&AnswerCheckLength::ParamType::reply>());

auto EditTypeRows() {
  struct Row {
    const char* reply;
    const char* type;
  };
  return std::vector<Row>{
      {"w", "W"}, {"l", "L"},    {"d", "D"}, {"C", "C"},  {"b", "B"},  {"n", "N"},
      {"", "C"},  {"WORD", "N"}, {"X", "N"}, {"W ", "N"}, {" W", "N"},
  };
}

using AnswerCheckEditType = RowTest<decltype(EditTypeRows())::value_type>;

TEST_P(AnswerCheckEditType, EditTypeRepliesAreOneOfSixLettersOrN) {
  CheckFixture f;
  f.ctx.state.Check.EditType = "C";
  f.Answer({row.reply});
  EditEditType(f.ctx);
  EXPECT_EQ(f.ctx.state.Check.EditType.Str(), row.type) << "reply '" << row.reply << "'";
  EXPECT_EQ(f.console.Line(7), "   What type of editing would you like? [ Enter = C ] --->");
}

INSTANTIATE_TEST_SUITE_P(EditAnswerCheck, AnswerCheckEditType, ::testing::ValuesIn(EditTypeRows()),
                         ReplyBy<&AnswerCheckEditType::ParamType::reply>());

auto KeywordRows() {
  struct Row {
    const char* name;
    void (*step)(Context&);
    std::string start;
    std::string reply;
    std::string value;
  };
  return std::vector<Row>{
      {"a keyword is upper-cased", EditKeyword, "NONE", "red", "RED"},
      {"ENTER keeps the keyword", EditKeyword, "OLD", "", "OLD"},
      {"a leading blank keeps the keyword", EditKeyword, "OLD", " red", "OLD"},
      {"a keyword of 70 keeps 65", EditKeyword, "OLD", std::string(70, 'k'), std::string(65, 'K')},
      {"a number is not upper-cased", EditNumber, "NONE", "a1", "a1"},
      {"a number is not checked for digits", EditNumber, "NONE", "abc", "abc"},
      {"ENTER keeps the number", EditNumber, "50", "", "50"},
      {"a leading blank keeps the number", EditNumber, "50", " 60", "50"},
      // A field of the line ends at its first blank, ";" or ",".
      {"a keyword with a blank is cut there", EditKeyword, "OLD", "red hat", "RED"},
      {"a keyword with a semicolon is cut there", EditKeyword, "OLD", "a;b", "A"},
      {"a number with a comma is cut there", EditNumber, "50", "1,000", "1"},
      {"nothing before the cut keeps the keyword", EditKeyword, "OLD", ";x", "OLD"},
      {"nothing before the cut keeps the number", EditNumber, "50", ",5", "50"},
  };
}

using AnswerCheckKeyword = RowTest<decltype(KeywordRows())::value_type>;

TEST_P(AnswerCheckKeyword, KeywordAndNumberReplies) {
  CheckFixture f;
  f.ctx.state.Check.KeywordOrNumber = row.start;
  f.Answer({row.reply});
  row.step(f.ctx);
  EXPECT_EQ(f.ctx.state.Check.KeywordOrNumber.Str(), row.value) << row.name;
  EXPECT_TRUE(f.Shows("Enter = " + row.start)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(EditAnswerCheck, AnswerCheckKeyword, ::testing::ValuesIn(KeywordRows()),
                         ByRowName());

// Each step moves to a new row before it prints. That leaves row 1 blank on the fresh screen, and
// puts the text of EditNumber on row 6, directly below the first arrow, with no gap.
TEST(EditAnswerCheck, KeywordAndNumberScreens) {
  CheckFixture f;
  f.Answer({"", ""});
  EditKeyword(f.ctx);
  EditNumber(f.ctx);
  const std::vector<std::string> screen = {
      "",
      "   Keyword to search for?",
      "       [----------------------------------------]",
      "Enter = NONE",
      "------>",
      "   We'll check the answer to see if it is equal to or greater than your number",
      "   Compare answer to what number?",
      "       [--------]",
      "Enter = NONE",
      "------>",
  };
  for (std::size_t i = 0; i < screen.size(); ++i) {
    EXPECT_EQ(f.console.Line(static_cast<int>(i) + 1), screen[i]) << "line " << i + 1;
  }
}

auto PromptRows() {
  struct Row {
    const char* name;
    void (*step)(Context&);
    const char* type;
    const char* keyword;
    const char* flag;
    std::string prompt;
  };
  return std::vector<Row>{
      {"branch, word", EditBranchFlag, "W", "RED", "N",
       "   If RED is found, branch to another script? [ Enter = NO ] ---> "},
      {"branch, comparison", EditBranchFlag, "C", "50", "Y",
       "   If answer is 50 or greater, branch to another script? [ Enter =YES ] --> "},
      {"adjust, word", EditAdjustFlag, "W", "RED", "Y",
       "   If RED is found, will you adjust caller access? [ Enter = YES ] ---> "},
      {"adjust, comparison", EditAdjustFlag, "C", "50", "N",
       "   Adjust access if answer equal to or greater than 50 ? [ Enter = NO ] ---> "},
      {"adjust, list", EditAdjustFlag, "L", "COLORS", "N",
       "   If a match is found inCOLORS.LST, adjust caller access? [ Enter = NO ] ---> "},
      {"a lower-case y shows NO", EditBranchFlag, "W", "RED", "y",
       "   If RED is found, branch to another script? [ Enter = NO ] ---> "},
  };
}

using AnswerCheckYesNoPrompt = RowTest<decltype(PromptRows())::value_type>;

TEST_P(AnswerCheckYesNoPrompt, YesNoPromptsByFlagAndEditType) {
  CheckFixture f;
  f.ctx.state.Check.EditType = row.type;
  f.ctx.state.Check.KeywordOrNumber = row.keyword;
  f.ctx.state.Check.BranchFlag = row.flag;
  f.ctx.state.Check.AdjustFlag = row.flag;
  f.Answer({""});
  row.step(f.ctx);
  EXPECT_EQ(f.console.Line(1), "") << row.name;
  EXPECT_EQ(f.console.Line(2), Trimmed(row.prompt)) << row.name;
  EXPECT_EQ(f.console.CursorColumn(), static_cast<int>(row.prompt.size()) + 1) << row.name;
}

INSTANTIATE_TEST_SUITE_P(EditAnswerCheck, AnswerCheckYesNoPrompt, ::testing::ValuesIn(PromptRows()),
                         ByRowName());

auto YesNoRows() {
  struct Row {
    const char* reply;
    const char* before;
    const char* after;
  };
  return std::vector<Row>{
      {"yes", "N", "Y"}, {"Y", "N", "Y"}, {"yup", "N", "Y"}, {"no", "Y", "N"},
      {"n", "Y", "N"},   {"x", "Y", "Y"}, {"x", "N", "N"},   {" y", "N", "N"},
      {" n", "Y", "Y"},  {"", "Y", "Y"},  {"", "N", "N"},
  };
}

using AnswerCheckYesNoReply = RowTest<decltype(YesNoRows())::value_type>;

TEST_P(AnswerCheckYesNoReply, YesNoRepliesAreJudgedByTheirFirstLetter) {
  for (auto step : {EditBranchFlag, EditAdjustFlag}) {
    CheckFixture f;
    f.ctx.state.Check.EditType = "W";
    f.ctx.state.Check.BranchFlag = row.before;
    f.ctx.state.Check.AdjustFlag = row.before;
    f.Answer({row.reply});
    step(f.ctx);
    const bool branch = step == EditBranchFlag;
    const auto& flag = branch ? f.ctx.state.Check.BranchFlag : f.ctx.state.Check.AdjustFlag;
    EXPECT_EQ(flag.Str(), row.after)
        << (branch ? "branch" : "adjust") << " '" << row.reply << "' from " << row.before;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EditAnswerCheck, AnswerCheckYesNoReply, ::testing::ValuesIn(YesNoRows()),
    [](const ::testing::TestParamInfo<AnswerCheckYesNoReply::ParamType>& info) {
      return ReplyName(info.param.reply) + "_from_" + info.param.before;
    });

auto BranchFileRows() {
  struct Row {
    const char* name;
    const char* start;
    const char* reply;
    const char* shown;
    const char* file;
  };
  return std::vector<Row>{
      {"NONE shows nothing", "NONE", "next", "Enter =", "NEXT.DAT"},
      {"an extension typed gets another", "NONE", "next.dat", "Enter =", "NEXT.DAT.DAT"},
      {"cut to 12", "NONE", "ABCDEFGHIJ", "Enter =", "ABCDEFGHIJ.D"},
      {"ENTER keeps NONE", "NONE", "", "Enter =", "NONE"},
      {"a leading blank keeps", "OTHER.DAT", " new", "Enter = OTHER", "OTHER.DAT"},
      {"shown up to its first dot", "A.B.DAT", "", "Enter = A", "A.B.DAT"},
      // A field of the line ends at its first blank, ";" or ",".
      {"a name with a blank is cut there", "NONE", "new file", "Enter =", "NEW.DAT"},
      {"a name with a semicolon is cut there", "NONE", "a;b", "Enter =", "A.DAT"},
      {"nothing before the cut keeps the name", "X.DAT", ",y", "Enter = X", "X.DAT"},
  };
}

using AnswerCheckBranchFile = RowTest<decltype(BranchFileRows())::value_type>;

TEST_P(AnswerCheckBranchFile, BranchFileIsShownWithoutItsExtensionAndGetsDat) {
  CheckFixture f;
  f.ctx.state.Check.BranchFile = row.start;
  f.Answer({row.reply});
  EditBranchFile(f.ctx);
  EXPECT_EQ(f.ctx.state.Check.BranchFile.Str(), row.file) << row.name;
  EXPECT_EQ(f.console.Line(2), "   Name of file to branch to") << row.name;
  EXPECT_EQ(f.console.Line(3),
            "       [-----------------------------------------------------------------]")
      << row.name;
  EXPECT_EQ(f.console.Line(4), row.shown) << row.name;
  EXPECT_EQ(f.console.Line(5), "------>") << row.name;
}

INSTANTIATE_TEST_SUITE_P(EditAnswerCheck, AnswerCheckBranchFile,
                         ::testing::ValuesIn(BranchFileRows()), ByRowName());

TEST(EditAnswerCheck, AWordCheckForRedShowsItsBranchAndAdjustPrompts) {
  CheckFixture f;
  f.ctx.state.LineText = " ";
  // The empty fifth reply answers the branch question and keeps NO, so no file name is asked and n
  // goes to the adjust question.
  f.Answer({"3", "20", "w", "red", "", "n"});
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), "$03;20;W;RED;N;~;~;~;~;~;~;N;NONE;");
  EXPECT_EQ(f.console.Line(10), "   Keyword to search for?");
  EXPECT_EQ(f.console.Line(12), "Enter = NONE");
  EXPECT_EQ(f.console.Line(14),
            "   If RED is found, branch to another script? [ Enter = NO ] --->");
  EXPECT_EQ(f.console.Line(15),
            "   If RED is found, will you adjust caller access? [ Enter = NO ] --->");
}

TEST(EditAnswerCheck, TheWordCheckExampleWithAnAccessAdjustment) {
  CheckFixture f;
  f.ctx.state.LineText = " ";
  f.ctx.state.ItemKept = false;
  // Twelve replies: four for the check, n for branch, y for adjust, then six access values of
  // which only the first two are given. The other four stay tildes in the line.
  f.Answer({"3", "20", "w", "red", "n", "y", "20", "60", "", "", "", ""});
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), "$03;20;W;RED;Y;20;60;~;~;~;~;N;NONE;");
  EXPECT_FALSE(f.ctx.state.ItemKept) << "the question's editor decides";
  EXPECT_EQ(f.console.Line(1), "") << "the access values start a clean screen";
  EXPECT_EQ(f.console.Line(2), "   Security level [ Enter = ~ ] -->");
}

TEST(EditAnswerCheck, ACutKeywordIsShownAsItWillBeWritten) {
  CheckFixture f;
  f.ctx.state.LineText = " ";
  // "next one" answers the file prompt, which comes between the branch and adjust questions.
  f.Answer({"", "", "W", "red hat", "y", "next one", "n"});
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), "$01;68;W;RED;N;~;~;~;~;~;~;Y;NEXT.DAT;");
  EXPECT_TRUE(f.Shows("   If RED is found, branch to another script? [ Enter = NO ] --->"));
  EXPECT_TRUE(f.Shows("   If RED is found, will you adjust caller access? [ Enter = NO ] --->"));
}

TEST(EditAnswerCheck, ACheckForANumberBranchesToAFile) {
  CheckFixture f;
  f.ctx.state.LineText = " ";
  // Type c leads to the number step in place of the keyword step, so 18 is the value to compare
  // with.
  f.Answer({"1", "5", "c", "18", "yes", "adults", "no"});
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), "$01;05;C;18;N;~;~;~;~;~;~;Y;ADULTS.DAT;");
  EXPECT_TRUE(
      f.Shows("   If answer is 18 or greater, branch to another script? [ Enter =NO ] -->"));
  EXPECT_TRUE(
      f.Shows("   Adjust access if answer equal to or greater than 18 ? [ Enter = NO ] --->"));
}

auto ReviewRows() {
  struct Row {
    const char* name;
    std::string text;  // behind the "$"
    std::string line;
    int lastRow;  // the row of the last prompt
  };
  return std::vector<Row>{
      {"defaults", "", kDefaultLine, 9},
      {"a word check that adjusts and branches", "03;20;W;RED;Y;20;60;~;0105;~;~;Y;NEXT.DAT;",
       "$03;20;W;RED;Y;20;60;~;0105;~;~;Y;NEXT.DAT;", 11},
      {"a comparison", "01;05;C;18;N;~;~;~;~;~;~;N;NONE;", "$01;05;C;18;N;~;~;~;~;~;~;N;NONE;", 16},
      {"blanks and commas become semicolons", "05,40 W", "$05;40;W;NONE;N;~;~;~;~;~;~;N;NONE;", 15},
      {"empty fields take defaults", "05;;B;;;;", "$05;68;B;NONE;N;~;~;~;~;~;~;N;NONE;", 9},
      {"a fourteenth field is dropped", "01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;MORE;", kDefaultLine, 9},
      {"lower case asks nothing and stays", "05;40;w;red;y", "$05;40;w;red;y;~;~;~;~;~;~;N;NONE;",
       9},
      {"type L asks nothing more", "01;68;L;COLORS;Y;20;~;~;~;~;~;Y;X.DAT;",
       "$01;68;L;COLORS;Y;20;~;~;~;~;~;Y;X.DAT;", 9},
      {"a long keyword is cut to 65 (its prompts wrap)", "01;68;W;" + std::string(70, 'K') + ";",
       "$01;68;W;" + std::string(65, 'K') + ";N;~;~;~;~;~;~;N;NONE;", 17},
  };
}

using AnswerCheckReview = RowTest<decltype(ReviewRows())::value_type>;

TEST_P(AnswerCheckReview, EnterEverywhereInAReviewGivesTheComposedLine) {
  CheckFixture f;
  f.ctx.state.LineText = row.text;
  f.ctx.state.ItemKept = true;
  f.EnterEverywhere();
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), row.line) << row.name;
  EXPECT_TRUE(f.ctx.state.ItemKept) << row.name;
  EXPECT_EQ(f.console.CursorRow(), row.lastRow) << row.name;
  EXPECT_EQ(f.console.Line(row.lastRow + 1), "") << row.name << ": nothing after";
}

INSTANTIATE_TEST_SUITE_P(EditAnswerCheck, AnswerCheckReview, ::testing::ValuesIn(ReviewRows()),
                         ByRowName());

TEST(EditAnswerCheck, WithTheAdjustFlagSetTheAccessDialogueRunsAgain) {
  CheckFixture f;
  f.ctx.state.LineText = "03;20;W;RED;Y;20;60;~;0105;~;~;N;NONE;";
  f.EnterEverywhere();
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(f.console.Line(2), "   Security level [ Enter = 20 ] -->");
  EXPECT_EQ(f.console.Line(3), "   Daily time limit [ Enter = 60 ] -->");
  // The fourth access value, 0105, is shown as marks at positions 1 and 5.
  EXPECT_EQ(f.console.Line(8), "Enter = X   X");
}

// Type N stops the questions but does not reset what was stored: keyword, access value and branch
// file are written back unchanged.
TEST(EditAnswerCheck, ChangingTheTypeToNKeepsTheOtherFields) {
  CheckFixture f;
  f.ctx.state.LineText = "05;40;W;RED;Y;20;~;~;~;~;~;Y;NEXT.DAT;";
  f.Answer({"", "", "n"});
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), "$05;40;N;RED;Y;20;~;~;~;~;~;Y;NEXT.DAT;");
  EXPECT_EQ(f.console.CursorRow(), 9) << "nothing more is asked";
}

// An access value of blanks alone is written as typed, between its two
// ";", and reads back as "~" with every other field in its place.
auto BlankAccessRows() {
  struct Row {
    std::string name;
    std::string security;  // the security level typed
    std::string bytes;     // the daily byte limit typed
    std::string line;      // the "$" line written
  };
  return std::vector<Row>{
      {"one blank", " ", "", "$01;68;W;RED;Y; ;~;~;~;~;~;N;NONE;"},
      {"two blanks", "  ", "", "$01;68;W;RED;Y;  ;~;~;~;~;~;N;NONE;"},
      {"three blanks, the whole width", "   ", "", "$01;68;W;RED;Y;   ;~;~;~;~;~;N;NONE;"},
      {"two blanks in the byte limit", "20", "  ", "$01;68;W;RED;Y;20;~;  ;~;~;~;N;NONE;"},
  };
}

using AnswerCheckBlankAccess = RowTest<decltype(BlankAccessRows())::value_type>;

TEST_P(AnswerCheckBlankAccess, BlankAccessValuesAreWrittenAsTypedAndReadBackAsTilde) {
  CheckFixture f;
  ProgramState& s = f.ctx.state;
  s.LineText = "01;68;W;RED;Y;~;~;~;~;~;~;N;NONE;";
  // keep min, max, type, keyword; no branch; adjust; then the access values
  f.Answer({"", "", "", "", "", "", row.security, "", row.bytes, "", "", ""});
  EditAnswerCheck(f.ctx);
  EXPECT_EQ(s.LineText.Str(), row.line) << row.name;
  s.LineText.EraseFront(1);
  ParseAnswerCheck(f.ctx);
  const std::string security = row.security[0] == ' ' ? "~" : row.security;
  EXPECT_EQ(s.WorkingAccess.SecurityLevel.Str(), security) << row.name;
  EXPECT_EQ(s.WorkingAccess.DailyByteLimit.Str(), "~") << row.name;
  EXPECT_EQ(s.Check.BranchFlag.Str(), "N") << row.name << ": the later fields stay in place";
  EXPECT_EQ(s.Check.BranchFile.Str(), "NONE") << row.name;
}

INSTANTIATE_TEST_SUITE_P(EditAnswerCheck, AnswerCheckBlankAccess,
                         ::testing::ValuesIn(BlankAccessRows()), ByRowName());

}  // namespace
