#include "check/show_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/answer_fields.h"
#include "check/check_words.h"
#include "check_test_support.h"
#include "config/config_command.h"
#include "console/screen_driver.h"
#include "formats/door_config.h"
#include "support/test_support.h"

namespace {

// The values are views into the text: it outlives them.
CheckValues ValuesOf(std::string_view text) {
  FindingList findings;
  return CheckAnswerFields(text, {1, 1}, findings);
}

TEST(CheckInWords, EachKindOfCheckAndWhatAPassedCheckDoes) {
  struct Row {
    const char* line;
    const char* words;
  };
  // Fields that make sense are put into words and others are quoted as they stand: "010510" is
  // split into pairs and becomes conferences 1, 5, 10, while "0501" stays '0501', and a minimum of
  // "ab" stays 'ab'. The empty line shows the defaults, 1 to 68 characters and no check.
  const Row rows[] = {
      {"03;20;W;RED;Y;20;60;~;~;~;~;N;NONE;",
       "answer of 3 to 20 characters; word check for RED; when it passes: security level 20, "
       "daily time 60 minutes; no branch"},
      {"", "answer of 1 to 68 characters; no check"},
      {"02;03;C;18;N;~;~;~;~;~;~;Y;NEXT.DAT;",
       "answer of 2 to 3 characters; number comparison: passes at 18 or more; when it passes: no "
       "access change; branch to NEXT.DAT"},
      {"01;68;W;RED;Y;25;90;2000;010510;30;10;N;NONE;",
       "answer of 1 to 68 characters; word check for RED; when it passes: security level 25, "
       "daily time 90 minutes, daily download byte limit 2000, conferences 1, 5, 10, "
       "registration expires in 30 days, expired security level 10; no branch"},
      {"01;68;W;RED;Y;~;~;~;~;~;~;N;NONE;",
       "answer of 1 to 68 characters; word check for RED; when it passes: access adjusted, every "
       "value ~ (unchanged); no branch"},
      {"07;15;D", "answer of 7 to 15 characters; phone number characters check"},
      {"00;68;B", "answer of 0 to 68 characters; blank answer check"},
      {"01;68;L;MEMBERS;N",
       "answer of 1 to 68 characters; list check in MEMBERS.LST; when it "
       "passes: no access change; no branch"},
      {"01;68;N;NONE;N;~;~;~;~;~;~;Y;OLD.DAT;",
       "answer of 1 to 68 characters; no check; not asked for this type, but held: no access "
       "change; branch to OLD.DAT"},
      {"ab;68;x;NONE;q;~;~;~;0501;~;~;z;NONE;",
       "answer of 'ab' to 68 characters; edit type 'x', which checks nothing; not asked for this "
       "type, but held: adjust flag 'q'; branch flag 'z'"},
      {"01;68;W;RED;Y;~;~;~;0501;~;~;N;NONE;",
       "answer of 1 to 68 characters; word check for RED; when it passes: conferences '0501'; no "
       "branch"},
  };
  for (const Row& row : rows) EXPECT_EQ(CheckInWords(ValuesOf(row.line)), row.words) << row.line;
}

// The labels are those that the S dialogue shows, each above its value.
TEST(ShowCommand, AConfigurationUnderTheLabelsThatSShows) {
  Fixture f;
  InitScreenDriver(f.ctx);
  f.console.KeepTranscript();
  SetConfigDefaults(f.ctx);
  for (int i = 0; i < 17; ++i) f.console.AddInputLine("");
  EditConfig(f.ctx);
  std::vector<std::string> labels;
  for (const std::string& row : f.console.Transcript()) {
    const bool isLabel = row.rfind("   ", 0) == 0 && row.size() > 3 && row[3] != ' ';
    if (isLabel) labels.push_back(row.substr(3, row.find(" [ Enter =") - 3));
  }
  ASSERT_EQ(labels.size(), 17u);

  TempFolder folder;
  std::string bytes;
  for (const ConfigLine& line : ConfigLines())
    bytes += Lines({std::string(line.field.get(f.ctx.config))});
  folder.Write("BRINDLEX.CNF", bytes);
  const ModeRun run = RunShow("brindlex.cnf");
  EXPECT_EQ(run.status, 0);
  for (const std::string& label : labels) {
    std::string trimmed = label;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    EXPECT_NE(run.out.find("  " + trimmed + "  ["), std::string::npos) << label << "\n" << run.out;
  }
  EXPECT_NE(run.out.find("   9  Filename of your initial opening script (NO extension please)"
                         "  [initial_script]\n"
                         "        BASIC.DAT\n"),
            std::string::npos)
      << "in the order of the file, the value as it stands there";
}

TEST(ShowCommand, AFileThatCannotBeReadIsSaidOnStandardError) {
  TempFolder folder;
  const ModeRun run = RunShow("nosuch.dat");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "nosuch.dat:1: error: cannot be read: not found [cannot-read]\n");
}

TEST(ShowCommand, AFileOfAnotherNameIsTakenByWhatItHolds) {
  TempFolder folder;
  folder.Write("OLD.BAK", Lines({"#Q", "$"}));
  folder.Write("BRINDLEX", Lines({"BIOS", "BBS"}));
  // Neither name ends in .DAT or .CNF, so the kind must come from the lines. The "$" line belongs
  // to its question, which is why 2 lines make 1 item; rfind from position 0 tests only the start
  // of the output.
  EXPECT_EQ(RunShow("old.bak").out.rfind("script of 2 lines, 1 item\n", 0), 0u);
  EXPECT_EQ(RunShow("brindlex").out.rfind("configuration of 2 lines\n", 0), 0u);
}

}  // namespace
