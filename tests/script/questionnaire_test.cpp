#include "script/questionnaire.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/prompts.h"
#include "files/text_file.h"
#include "formats/script_format.h"
#include "script/new_script_command.h"
#include "script_command_support.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

const std::string kCheck = kDefaultCheck;

// The question phase of a new script on its own: the questionnaire open,
// the new file created, then one ConvertNextLine per step.
std::string Convert(TempFolder& folder, CommandFixture& f, const std::string& questionnaire,
                    int steps) {
  folder.Write("Q.TXT", questionnaire);
  EXPECT_EQ(OpenTextForReading(f.ctx, f.ctx.state.QuestionnaireFile, "Q.TXT"), dos::kOk);
  EXPECT_EQ(CreateTextForWriting(f.ctx, f.ctx.state.OutputFile, "OUT.DAT"), dos::kOk);
  ResetScriptItems(f.ctx);
  for (int i = 0; i < steps; ++i) ConvertNextLine(f.ctx);
  static_cast<void>(CloseText(f.ctx, f.ctx.state.OutputFile));
  static_cast<void>(CloseText(f.ctx, f.ctx.state.QuestionnaireFile));
  return folder.Read("OUT.DAT");
}

struct QuestionnaireTest : ::testing::Test {
  TempFolder folder;
  CommandFixture f;
};

// Three lines are followed by a fourth, blank question: the dialogue does not stop at the end of
// the questionnaire but asks on until "N".
TEST_F(QuestionnaireTest, TheWorkedExampleThroughTheMenu) {
  folder.Write("Q.TXT", Lines({";Welcome", "Name?", "Age?"}));
  f.Answers({"conv", "y", "q.txt",  // convert from Q.TXT (typed in lower case)
             "", "N",               // no bulletin
             "", "",                // ;Welcome, then another question
             "", "", "", "", "",    // Name? with its check, another
             "", "", "", "", "",    // Age? with its check, another
             "", "N"});             // the blank fourth question, and the end
  f.Answers({kUnaskedAnswer});
  RunResult r = f.RunMenu("i");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("CONV.DAT"), Lines({"@Welcome", "#Name?", kCheck, "#Age?", kCheck}));
  EXPECT_EQ(f.ctx.state.QuestionnairePath, "Q.TXT");
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "every answer was asked for, and no more";
}

auto ReplyRows() {
  struct Row {
    const char* reply;
    bool converts;
  };
  return std::vector<Row>{
      {"y", true}, {"Y", true},  {"yes", true}, {"N", false},
      {"", false}, {"x", false}, {" y", false},
  };
}

using QuestionnaireReply = RowTest<decltype(ReplyRows())::value_type, QuestionnaireTest>;

TEST_P(QuestionnaireReply, TheConvertReply) {
  folder.Write("Q.TXT", Lines({"Name?"}));
  f.Answers({row.reply, "q.txt"});
  AskQuestionnaire(f.ctx);
  EXPECT_EQ(f.ctx.state.ConvertMode, row.converts) << row.reply;
  EXPECT_EQ(f.console.Text().find("Unable to open"), std::string::npos) << row.reply;
  EXPECT_EQ(f.ctx.state.QuestionnaireFile.mode == TextFile::Mode::Reading, row.converts)
      << row.reply;
  EXPECT_TRUE(
      f.ShowsLine("   Would you like to convert an existing PCBoard script questionaire? (y/n)"))
      << row.reply;
  EXPECT_EQ(f.ShowsLine("   Drive, Path, Name of script questionaire?"), row.converts) << row.reply;
}

INSTANTIATE_TEST_SUITE_P(QuestionnaireTest, QuestionnaireReply, ::testing::ValuesIn(ReplyRows()),
                         ReplyBy<&QuestionnaireReply::ParamType::reply>());

TEST_F(QuestionnaireTest, ThePathIsKeptForTheRestOfTheRun) {
  folder.Write("Q.TXT", Lines({"Name?"}));
  f.Answers({"y", "q.txt"});
  AskQuestionnaire(f.ctx);
  ASSERT_EQ(f.console.Text().find("Unable to open"), std::string::npos);
  // Closed here so that the Reading mode found below can only come from the second opening.
  static_cast<void>(CloseText(f.ctx, f.ctx.state.QuestionnaireFile));
  // ENTER at the path prompt takes the path of the first call, already in capitals.
  f.Answers({"y", ""});
  AskQuestionnaire(f.ctx);
  EXPECT_EQ(f.console.Text().find("Unable to open"), std::string::npos);
  EXPECT_EQ(f.ctx.state.QuestionnaireFile.mode, TextFile::Mode::Reading);
  EXPECT_EQ(f.ctx.state.QuestionnairePath, "Q.TXT");
}

TEST_F(QuestionnaireTest, ALongPathIsCutTo40) {
  // Of 50 letters the first 40 are kept, in capitals. No file has that name, so the report shows
  // the cut path.
  const std::string longPath(50, 'a');
  f.Answers({"y", longPath});
  AskQuestionnaire(f.ctx);
  EXPECT_EQ(f.ctx.state.QuestionnairePath, std::string(40, 'A'));
  EXPECT_TRUE(f.ShowsLine("Unable to open " + std::string(40, 'A')));
  EXPECT_GE(f.console.ElapsedMs(), 5000) << "the report's pause";
}

TEST_F(QuestionnaireTest, EnterBeforeAnyPathWasTypedCannotBeOpened) {
  // With no earlier path to fall back on, ENTER leaves the path empty and opening fails. The
  // command then returns before it creates the script.
  f.Answers({"news", "y", "", kUnaskedAnswer});
  RunNewScriptCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "no bulletin is asked for";
  EXPECT_EQ(f.ctx.state.QuestionnairePath, "");
  EXPECT_TRUE(f.ShowsLine("Unable to open"));
  EXPECT_TRUE(f.ShowsLine("Error Code =  2"));
  EXPECT_GE(f.console.ElapsedMs(), 5000);
  EXPECT_FALSE(folder.Exists("NEWS.DAT")) << "no script is created";
}

TEST_F(QuestionnaireTest, APathBeginningWithABlankReturnsAtOnce) {
  folder.Write("NEWS.DAT", Lines({"#kept"}));
  // The first "y" agrees to overwrite NEWS.DAT, the second to convert. The file still keeps its
  // line, because it is emptied only after the questionnaire has been opened.
  f.Answers({"news", "y", "y", " q.txt", kUnaskedAnswer});
  RunNewScriptCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "no bulletin is asked for";
  EXPECT_EQ(f.console.Text().find("Unable to open"), std::string::npos) << "no message";
  EXPECT_EQ(f.console.ElapsedMs(), 0) << "no pause";
  EXPECT_EQ(folder.Read("NEWS.DAT"), Lines({"#kept"})) << "the script is not emptied";
}

auto GroupRows() {
  struct Row {
    const char* name;
    std::string questionnaire;
    int steps;
    std::vector<std::string> answers;
    std::string written;
  };
  const std::string hundred(100, 'h');
  return std::vector<Row>{
      {"a comment", Lines({";Hi"}), 1, {""}, Lines({"@Hi"})},
      {"a changed comment", Lines({";Hi"}), 1, {"Hello"}, Lines({"@Hello"})},
      {"a question", Lines({"Name?"}), 1, {"", "", "", ""}, Lines({"#Name?", kCheck})},
      {"a changed question",
       Lines({"Name?"}),
       1,
       {"Your name?", "3", "", ""},
       Lines({"#Your name?", "$03;68;N;NONE;N;~;~;~;~;~;~;N;NONE;"})},
      {"an empty line", Lines({""}), 1, {"", "", "", ""}, Lines({"#", kCheck})},
      {"a semicolon alone", Lines({";"}), 1, {""}, Lines({"@"})},
      {"a question with a leading blank", Lines({" Name?"}), 1, {""}, ""},
      {"a comment with a leading blank", Lines({"; Hi"}), 1, {""}, ""},
      {"a long question",
       Lines({hundred}),
       1,
       {"", "", "", ""},
       Lines({"#" + hundred.substr(0, 79), kCheck})},
      {"a long comment", Lines({";" + hundred}), 1, {""}, Lines({"@" + hundred.substr(0, 79)})},
      {"a deleted question",
       Lines({"Name?", "Age?"}),
       2,
       {"  ", "", "", "", ""},
       Lines({"#Age?", kCheck})},
      {"past the end",
       Lines({"Name?"}),
       3,
       {"", "", "", "", "", "Typed?", "", "", ""},
       Lines({"#Name?", kCheck, "#Typed?", kCheck})},
      {"an empty questionnaire", "", 2, {"", "Typed?", "", "", ""}, Lines({"#Typed?", kCheck})},
      {"a last line without its end",
       "A?\r\nB?",
       3,
       {"", "", "", "", "", "", "", "", ""},
       Lines({"#A?", kCheck, "#B?", kCheck})},
  };
}

using QuestionnaireGroup = RowTest<decltype(GroupRows())::value_type, QuestionnaireTest>;

TEST_P(QuestionnaireGroup, EachLineBecomesOneGroup) {
  for (const std::string& a : row.answers) f.console.AddInputLine(a);
  f.console.AddInputLine("unread");
  EXPECT_EQ(Convert(folder, f, row.questionnaire, row.steps), row.written) << row.name;
  EXPECT_EQ(ReadInputLine(f.ctx, 79), "unread") << row.name << ": one answer per prompt";
}

INSTANTIATE_TEST_SUITE_P(QuestionnaireTest, QuestionnaireGroup, ::testing::ValuesIn(GroupRows()),
                         ByRowName());

TEST_F(QuestionnaireTest, TheItemIsShownWithItsCurrentText) {
  f.Answers({""});
  EXPECT_EQ(Convert(folder, f, Lines({";Welcome"}), 1), Lines({"@Welcome"}));
  EXPECT_TRUE(
      f.ShowsLine("   Change this script COMMENT, enter spaces to delete, ENTER to accept"));
  // The ";" marks the kind of item and is not part of the text shown.
  EXPECT_TRUE(f.ShowsLine("Enter = Welcome"));
}

}  // namespace

// A questionnaire written on Linux ends its lines with a LF alone: each
// such line is a question step of its own, as with CR LF.
struct LineEndCase {
  const char* name;
  std::string questionnaire;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class QuestionnaireLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(QuestionnaireLineEnds, EveryLineIsAStepOfItsOwn) {
  TempFolder folder;
  CommandFixture f;
  // Four steps with ENTER everywhere: the comment, two questions with their
  // checks, then the blank question past the end, which writes nothing.
  for (int i = 0; i < 1 + 4 + 4 + 1; ++i) f.console.AddInputLine("");
  f.console.AddInputLine("unread");
  EXPECT_EQ(Convert(folder, f, GetParam().questionnaire, 4),
            Lines({"@Welcome", "#Name?", kCheck, "#Age?", kCheck}));
  EXPECT_EQ(ReadInputLine(f.ctx, 79), "unread") << "one answer per prompt";
}

INSTANTIATE_TEST_SUITE_P(
    Questionnaire, QuestionnaireLineEnds,
    ::testing::Values(LineEndCase{"CrLf", ";Welcome\r\nName?\r\nAge?\r\n"},
                      LineEndCase{"Lf", ";Welcome\nName?\nAge?\n"},
                      LineEndCase{"LfWithoutALastEnd", ";Welcome\nName?\nAge?"},
                      LineEndCase{"Mixed", ";Welcome\nName?\r\nAge?\n"},
                      LineEndCase{"CrAlone", ";Welcome\rName?\nAge?\r"}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

TEST_F(QuestionnaireTest, AnEmptyLineBetweenTwoLfEndsIsAnEmptyQuestion) {
  for (int i = 0; i < 12; ++i) f.console.AddInputLine("");
  EXPECT_EQ(Convert(folder, f, "A?\n\nB?\n", 3),
            Lines({"#A?", kCheck, "#", kCheck, "#B?", kCheck}));
}

TEST_F(QuestionnaireTest, ALfInAScriptIsStillPartOfItsLine) {
  // Only the questionnaire takes a lone LF as a line end: the files that the
  // door reads keep their CR LF rule.
  folder.Write("S.DAT", "#A?\nB?\r\n");
  ASSERT_EQ(OpenTextForReading(f.ctx, f.ctx.state.InputFile, "S.DAT"), dos::kOk);
  EXPECT_EQ(ReadTextLine(f.ctx, f.ctx.state.InputFile, 255), "#A?\nB?");
  static_cast<void>(CloseText(f.ctx, f.ctx.state.InputFile));
}
