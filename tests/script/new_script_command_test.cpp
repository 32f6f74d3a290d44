#include "script/new_script_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/text_file.h"
#include "script_command_support.h"
#include "support/system_call_faults.h"
#include "support/test_support.h"

namespace {

const std::string kCheck = kDefaultCheck;
constexpr const char* kConvertQuestion =
    "   Would you like to convert an existing PCBoard script questionaire? (y/n)";

// The folder is declared before the fixture, so it is built first and destroyed last; the context
// never outlives the folder its files are in.
struct NewScriptTest : ::testing::Test {
  TempFolder folder;
  CommandFixture f;
};

// The bulletin name is written in capitals ("welcome" gives %WELCOME), while comment and question
// keep their case. The three empty answers after "Your age?" go to the check and give the default
// "$" line.
TEST_F(NewScriptTest, TheWorkedExampleGivesItsFourLines) {
  f.Answers({"news", "",              // the name; no questionnaire
             "welcome", "", "", "N",  // one bulletin, no comment or question
             "Hello", "Your age?", "", "", "", "N"});
  // One answer more than the dialogue needs. If it alone is left at the end, no prompt was missing
  // and none was added.
  f.Answers({kUnaskedAnswer});
  RunResult r = f.RunMenu("i");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("NEWS.DAT"),
            "%WELCOME\r\n@Hello\r\n#Your age?\r\n$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;\r\n");
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "every answer was asked for, and no more";
}

// A comment and question under a bulletin are written with "&" and "*", those of the later
// question groups with "@" and "#". An item left empty writes no line, and an empty question also
// skips the three prompts of its check, which is why "N" follows C2 and one empty answer.
TEST_F(NewScriptTest, TheDialogueRunsItsThreeStates) {
  // "N" to another bulletin leads straight to the first question group,
  // without asking whether another question follows.
  f.Answers({"news", "",     "b1",   "", "",  // a bulletin alone
             "",                              // another bulletin: yes
             "",                              // a bulletin left out skips its comment and question
             "",                              // another bulletin: yes
             "b3",   "note", "Why?",          // a bulletin with comment and question
             "",     "",     "",              // its check
             "n",                             // no more bulletins
             "",     "Q1",   "",     "", "",  // a question without a comment
             "yes",                           // another question
             "C2",   "",                      // a comment without a question
             "N"});
  f.Answers({kUnaskedAnswer});
  RunResult r = f.RunMenu("i");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("NEWS.DAT"),
            Lines({"%B1", "%B3", "&note", "*Why?", kCheck, "#Q1", kCheck, "@C2"}));
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "every answer was asked for, and no more";
}

TEST_F(NewScriptTest, ADialogueEndedAtOnceLeavesAnEmptyScript) {
  f.Answers({"news", "", "", "N", "", "", "N"});
  RunResult r = f.RunMenu("i");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(folder.Exists("NEWS.DAT"));
  EXPECT_EQ(folder.Read("NEWS.DAT"), "");
}

// A line is taken when its item is accepted, and reaches the file with the
// rest at the close.
TEST_F(NewScriptTest, EachLineIsTakenWhenItsItemIsAcceptedAndWrittenAtTheClose) {
  f.Answers({"news", "", "first"});
  Rewrite claim;
  OpenScriptForCreate(f.ctx, claim);
  ASSERT_EQ(folder.Read("NEWS.DAT"), "") << "created";
  f.ctx.state.QuestionPhase = false;
  f.ctx.state.ContinueLoop = true;
  f.Answers({"", "", "N"});
  CreateNextItems(f.ctx);
  EXPECT_EQ(f.ctx.state.OutputFile.pending, Lines({"%FIRST"})) << "taken";
  EXPECT_EQ(folder.Read("NEWS.DAT"), "") << "before the file is closed";
  EXPECT_TRUE(f.ctx.state.QuestionMode);
  EXPECT_FALSE(f.ctx.state.QuestionPhase);
  EXPECT_TRUE(f.ctx.state.ContinueLoop);
  EXPECT_EQ(CloseText(f.ctx, f.ctx.state.OutputFile), dos::kOk);
  EXPECT_EQ(folder.Read("NEWS.DAT"), Lines({"%FIRST"}));
}

// I cut short (its input ends) keeps the lines accepted so far, and they
// reach the script while its claim is still held: no other Brindset can
// have begun on it in between.
TEST_F(NewScriptTest, ALineAcceptedBeforeTheEndOfInputReachesTheScriptUnderItsClaim) {
  f.Answers({"news", "", "welcome", "a comment"});
  const FailingCall<&syscalls::Table::write> writes(0, 0);
  bool claimed = false;
  FailingCall<&syscalls::Table::write>::Before(
      [&](int) { claimed = std::filesystem::exists(folder.Path() / ".brindset.NEWS.claim"); });
  const RunResult r = f.RunMenu("i");
  EXPECT_EQ(r.status, 1) << "input ended: " << r.message;
  EXPECT_EQ(folder.Read("NEWS.DAT"), Lines({"%WELCOME", "&a comment"}));
  EXPECT_EQ(writes.Calls(), 1) << "in one write";
  EXPECT_TRUE(claimed) << "written while the claim was held";
  EXPECT_FALSE(folder.Exists(".brindset.NEWS.claim")) << "the claim went after";
}

TEST_F(NewScriptTest, TheOverwriteQuestion) {
  struct Row {
    const char* reply;
    bool overwrites;
  };
  // Only a reply whose first character is n or N declines. " n" starts with a blank and so
  // overwrites, as ENTER does.
  const std::vector<Row> rows = {{"", true},   {"Y", true},   {"yes", true}, {" n", true},
                                 {"n", false}, {"No", false}, {"N", false}};
  for (const Row& row : rows) {
    // These hide the members of the same names, so each row starts with its own files, input and
    // clock.
    TempFolder folder;
    CommandFixture f;
    folder.Write("OLD.DAT", Lines({"#kept"}));
    // The last empty answer is for the questionnaire question, which is reached only when the file
    // is to be overwritten.
    f.Answers({"old", row.reply, ""});
    Rewrite claim;
    OpenScriptForCreate(f.ctx, claim);
    EXPECT_TRUE(f.ShowsLine("OLD.DAT, exists. Do you wish to overwrite the file?  (y/n)"))
        << row.reply;
    EXPECT_EQ(f.ShowsLine(kConvertQuestion), row.overwrites)
        << row.reply << ": the command goes on";
    if (row.overwrites) {
      EXPECT_EQ(folder.Read("OLD.DAT"), "") << row.reply;
      EXPECT_LT(f.console.ElapsedMs(), 5000) << row.reply;
    } else {
      EXPECT_EQ(folder.Read("OLD.DAT"), Lines({"#kept"})) << row.reply;
      EXPECT_TRUE(f.ShowsLine("Returning to menu.")) << row.reply;
      EXPECT_GE(f.console.ElapsedMs(), 5000) << row.reply;
    }
  }
}

TEST_F(NewScriptTest, ANewFileThatCannotBeCreated) {
  f.files.failCreateOf = "NEWS.DAT";
  f.Answers({"news", "", kUnaskedAnswer});
  RunNewScriptCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "no bulletin is asked for";
  EXPECT_TRUE(f.ShowsLine("Unable to open NEWS.DAT Press ENTER to continue."));
  EXPECT_TRUE(f.ShowsLine("Error Code =  5"));
  EXPECT_GE(f.console.ElapsedMs(), 5000);
  EXPECT_FALSE(folder.Exists("NEWS.DAT"));
}

// A name that no file can be created under: I makes no backup, so it is
// refused as the create is, after the questionnaire question.
class NewScriptUncreatable : public ::testing::TestWithParam<UncreatableName> {};

TEST_P(NewScriptUncreatable, IsReportedAsTheCreateAfterTheQuestions) {
  const UncreatableName& row = GetParam();
  TempFolder folder;
  CommandFixture f;
  f.Answers({row.answer, "", kUnaskedAnswer});
  RunNewScriptCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "no bulletin is asked for";
  EXPECT_TRUE(ReportedAfter(f.console.Lines(), kConvertQuestion, row));
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "nothing is made";
}

INSTANTIATE_TEST_SUITE_P(Names, NewScriptUncreatable, ::testing::ValuesIn(UncreatableNames(".DAT")),
                         RowName);

TEST_F(NewScriptTest, InputThatEndsAtAYesByDefaultQuestionEndsTheProgram) {
  struct Row {
    const char* name;
    std::vector<std::string> answers;
    std::string written;
  };
  // ENTER means yes at these two questions, so an ended input read as ENTER would ask for new
  // groups without end. The lines accepted before the end stay in the file.
  const std::vector<Row> rows = {
      {"another bulletin", {"news", "", "b1", "", ""}, Lines({"%B1"})},
      {"another question", {"news", "", "", "N", "c1", ""}, Lines({"@c1"})},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    CommandFixture f;
    for (const std::string& a : row.answers) f.console.AddInputLine(a);
    RunResult r = f.RunMenu("i");
    EXPECT_EQ(r.status, 1) << row.name;
    EXPECT_NE(r.errors.find("standard input has ended"), std::string::npos) << row.name;
    EXPECT_EQ(folder.Read("NEWS.DAT"), row.written) << row.name;
  }
}

// An empty answer that input never gave is no consent to empty a file.
TEST_F(NewScriptTest, InputThatEndsAtTheOverwriteQuestionLeavesTheFile) {
  struct Row {
    const char* name;
    std::string input;
  };
  const std::vector<Row> rows = {
      {"the answers end at the name", "old\r\n"},
      {"Ctrl-Z at the question", "old\r\n\x1a"},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    CommandFixture f;
    folder.Write("OLD.DAT", Lines({"#kept"}));
    // Raw bytes are given here because the second row must end in Ctrl-Z with no line end after
    // it; both rows count as ended input.
    f.console.RedirectStdin(row.input);
    RunResult r = f.RunMenu("i");
    EXPECT_EQ(r.status, 1) << row.name;
    EXPECT_NE(r.errors.find("standard input has ended at the question whether to overwrite"),
              std::string::npos)
        << row.name << ": " << r.errors;
    EXPECT_EQ(folder.Read("OLD.DAT"), Lines({"#kept"})) << row.name;
  }
}

// A name that does not fit with ".DAT" would be cut to a name that C and
// D could not find: refused as D refuses it.
TEST_F(NewScriptTest, ANameOfNineLettersIsRefused) {
  // Nine letters and ".DAT" make 13 characters, one more than the 12 of an eight-letter name.
  f.Answers({"abcdefghi", kUnaskedAnswer});
  RunNewScriptCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "nothing more is asked";
  EXPECT_TRUE(f.ShowsLine("   ABCDEFGHI is too long for a script name. Returning to menu."));
  EXPECT_GE(f.console.ElapsedMs(), 5000);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(NewScriptTest, AFinalNoWithoutALineEndStillEndsTheDialogue) {
  f.Answers({"news", "", "", "N", "", "q", "", "", ""});
  // The "N" follows the queued answers and answers "another question". Text before the end of
  // input still counts as a reply, unlike an end with nothing before it.
  f.console.RedirectStdin("N");
  RunResult r = f.RunMenu("i");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("NEWS.DAT"), Lines({"#q", kCheck}));
}

}  // namespace
