#include "formats/door_config.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "files/text_file.h"
#include "formats/config_prompts.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

// Ten lines, six of "~" for the starting access and the question make 17.
const char* kDefaultFile =
    "INTERRUPT\r\n"
    "Lantern Harbor\r\n"
    "YES\r\n"
    "YES\r\n"
    "YES\r\n"
    "WELCOME\r\n"
    "CLOSE\r\n"
    "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG\r\n"
    "BASIC.DAT\r\n"
    "0\r\n"
    "~\r\n~\r\n~\r\n~\r\n~\r\n~\r\n"
    "Would you like to continue with registration?\r\n";

// The record's fields in the order of the file's lines.
std::vector<std::string> FieldsInFileOrder(const DoorConfig& c) {
  const AccessAdjustment& a = c.StartingAccess;
  return {c.DriverType.Str(),           c.BbsName.Str(),           c.LogWithoutUpgrade.Str(),
          c.WriteComment2.Str(),        c.ShowOpeningScreen.Str(), c.WelcomeScreen.Str(),
          c.ClosingScreen.Str(),        c.LogFile.Str(),           c.InitialScript.Str(),
          c.MaxSecurity.Str(),          a.SecurityLevel.Str(),     a.DailyTimeLimit.Str(),
          a.DailyByteLimit.Str(),       a.ConferenceList.Str(),    a.DaysUntilExpiry.Str(),
          a.ExpiredSecurityLevel.Str(), c.OpeningQuestion.Str()};
}

struct ConfigFileFixture {
  TempFolder folder;
  Fixture f;

  // Reads `bytes` as a configuration file over a record holding defaults.
  void Read(const std::string& bytes) {
    folder.Write("IN.CNF", bytes);
    SetConfigDefaults(f.ctx);
    ASSERT_EQ(OpenTextForReading(f.ctx, f.ctx.state.InputFile, "IN.CNF"), dos::kOk);
    ReadConfig(f.ctx);
    static_cast<void>(CloseText(f.ctx, f.ctx.state.InputFile));
  }
  std::string WriteToFile() {
    EXPECT_EQ(CreateTextForWriting(f.ctx, f.ctx.state.OutputFile, "OUT.CNF"), dos::kOk);
    WriteConfig(f.ctx);
    static_cast<void>(CloseText(f.ctx, f.ctx.state.OutputFile));
    return folder.Read("OUT.CNF");
  }
};

TEST(DoorConfig, DefaultsAreWrittenAsTheSeventeenLines) {
  ConfigFileFixture t;
  SetConfigDefaults(t.f.ctx);
  EXPECT_EQ(t.WriteToFile(), kDefaultFile);
}

TEST(DoorConfig, DefaultsReplaceEveryField) {
  ConfigFileFixture t;
  // "XY" is no field's default, so a field that SetConfigDefaults skipped would show up in the
  // written file.
  t.Read(Lines(std::vector<std::string>(17, "XY")));
  SetConfigDefaults(t.f.ctx);
  EXPECT_EQ(t.WriteToFile(), kDefaultFile);
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> fields;  // 17, in file order
};

std::vector<std::string> Padded(std::vector<std::string> first) {
  // Two values given become those two followed by 15 empty strings.
  first.resize(17);
  return first;
}

std::vector<ReadCase> ReadCases() {
  std::vector<std::string> ten = {"BIOS", "My Board", "NO", "NO",    "NO",
                                  "W",    "C",        "L",  "X.DAT", "10"};
  // Without a CR this is a single line of 10 + 15 + 4 + 4 + 4 + 8 = 45 characters, so substr(0,
  // 45) below keeps all of it, and the whole text is expected in the first field.
  std::string lfOnly = "INTERRUPT\nLantern Harbor\nYES\nYES\nYES\nWELCOME\n";
  std::string sixty(60, 'b');
  std::string hundred(100, '1');
  std::vector<std::string> eighteen;
  for (int i = 1; i <= 18; ++i) eighteen.push_back("L" + std::to_string(i));
  // "L1" to "L17" have at most three characters, so they fit the three-character fields and no cut
  // hides which line went where.
  std::vector<std::string> seventeen(eighteen.begin(), eighteen.begin() + 17);
  return {
      {"default file",
       kDefaultFile,
       {"INTERRUPT", "Lantern Harbor", "YES", "YES", "YES", "WELCOME", "CLOSE",
        "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG", "BASIC.DAT", "0", "~", "~", "~", "~", "~", "~",
        "Would you like to continue with registration?"}},
      {"empty file", "", Padded({})},
      {"ten lines leave the access values and the question empty", Lines(ten), Padded(ten)},
      {"Ctrl-Z inside line 5", "A\r\nB\r\nC\r\nD\r\nYE\x1aS\r\nW\r\nC\r\n",
       Padded({"A", "B", "C", "D", "YE"})},
      {"Ctrl-Z at the start of a line", "A\r\n\x1a\r\nB\r\n", Padded({"A"})},
      {"LF alone is part of the line", lfOnly, Padded({lfOnly.substr(0, 45)})},
      {"CR alone ends a line", "A\rB\rC\r", Padded({"A", "B", "C"})},
      {"last line without a line end", Lines({"A", "B"}) + "C", Padded({"A", "B", "C"})},
      {"over-long lines keep the field's width",
       Lines({"INTERRUPT", sixty, "YESSIR", "Y", "Y", "W", "C", "L", "ABCDEFGHIJKLMNOP", "1234",
              "1234", "1234", "1234567", hundred}),
       Padded({"INTERRUPT", sixty.substr(0, 40), "YES", "Y", "Y", "W", "C", "L", "ABCDEFGHIJKL",
               "123", "123", "123", "12345", hundred.substr(0, 78)})},
      {"lines after the 17th are not read", Lines(eighteen), seventeen},
  };
}

using ReadConfigRow = RowTest<ReadCase>;

TEST_P(ReadConfigRow, TakesOneLinePerField) {
  ConfigFileFixture t;
  t.Read(row.bytes);
  EXPECT_EQ(FieldsInFileOrder(t.f.ctx.config), row.fields) << row.name;
}

INSTANTIATE_TEST_SUITE_P(DoorConfig, ReadConfigRow, ::testing::ValuesIn(ReadCases()), ByRowName());

TEST(DoorConfig, ExtraLinesDisappearWhenWrittenAgain) {
  ConfigFileFixture t;
  std::vector<std::string> lines;
  for (int i = 1; i <= 20; ++i) lines.push_back("L" + std::to_string(i));
  t.Read(Lines(lines));
  lines.resize(17);
  EXPECT_EQ(t.WriteToFile(), Lines(lines));
}

TEST(DoorConfig, ChangedRecordReadsBackUnchanged) {
  ConfigFileFixture t;
  DoorConfig& c = t.f.ctx.config;
  SetConfigDefaults(t.f.ctx);
  c.DriverType = std::string(45, 'D');
  c.BbsName = "Night Owl";
  c.LogWithoutUpgrade = "NO";
  // An empty value, a leading blank and a value of two blanks must survive: configuration lines
  // are not trimmed the way "$" fields are.
  c.WriteComment2 = "";
  c.ShowOpeningScreen = " Y";
  c.WelcomeScreen = std::string(40, 'w');
  c.ClosingScreen = "C:\\SCREENS\\BYE";
  c.LogFile = "D:\\LOG";
  c.InitialScript = "ABCDEFGHI.DA";
  c.MaxSecurity = "100";
  c.StartingAccess.SecurityLevel = "20";
  c.StartingAccess.DailyTimeLimit = "60";
  c.StartingAccess.DailyByteLimit = "99999";
  c.StartingAccess.ConferenceList = "010203";
  c.StartingAccess.DaysUntilExpiry = "365";
  c.StartingAccess.ExpiredSecurityLevel = "  ";
  c.OpeningQuestion = std::string(68, 'q');
  // These strings are copies taken after assignment, so they already hold what the fields kept,
  // and the Read below, which overwrites the record behind c, leaves them alone.
  std::vector<std::string> before = FieldsInFileOrder(c);
  std::string bytes = t.WriteToFile();
  t.Read(bytes);
  EXPECT_EQ(FieldsInFileOrder(c), before);
  EXPECT_EQ(t.WriteToFile(), bytes);
}

}  // namespace

// The one table of the lines: S asks every line that has a prompt, once
// each, and the access dialogue the six that have none; every key names
// one line.
TEST(DoorConfig, TheDialogueAsksEveryPromptedLineOnce) {
  std::multiset<std::size_t> asked;
  for (const ConfigPrompt& prompt : ConfigPrompts()) {
    asked.insert(prompt.line);
    EXPECT_EQ(prompt.field.get, ConfigLineNumbered(prompt.line).field.get) << prompt.label;
  }
  for (const ConfigLine& line : ConfigLines()) {
    const bool prompted = line.prompt.label != nullptr;
    EXPECT_EQ(asked.count(line.number), prompted ? 1U : 0U) << line.key;
    EXPECT_NE(prompted, line.access != nullptr) << line.key;
    EXPECT_EQ(FindConfigKey(line.key), &line) << line.key;
  }
}
