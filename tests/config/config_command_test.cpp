#include "config/config_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/prompts.h"
#include "console/screen_driver.h"
#include "files/command_rewrite.h"
#include "files/text_file.h"
#include "formats/door_config.h"
#include "script/script_command_support.h"
#include "support/fault_console.h"
#include "support/test_support.h"

namespace {

// The seventeen lines of a new configuration: ten settings, the six starting values, and last the
// opening question, although the dialogue asks it sixth.
const std::string kDefaultFile =
    "INTERRUPT\r\nLantern Harbor\r\nYES\r\nYES\r\nYES\r\nWELCOME\r\nCLOSE\r\n"
    "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG\r\nBASIC.DAT\r\n0\r\n"
    "~\r\n~\r\n~\r\n~\r\n~\r\n~\r\n"
    "Would you like to continue with registration?\r\n";

// An old configuration that differs from the defaults in every line, with
// an 18th line that a rewrite drops: its backup shows it was not rewritten.
const std::string kOldFile =
    "BIOS\r\nOLD BOARD\r\nNO\r\nNO\r\nNO\r\nHELLO\r\nBYE\r\nD:\\LOG\r\nSTART.DAT\r\n20\r\n"
    "10\r\n60\r\n500\r\n0102\r\n30\r\n05\r\nReady?\r\nEXTRA\r\n";
// EXTRA with its CR and LF is seven bytes. kOldFile has to stay above this line, since the strings
// of one file are initialised from top to bottom.
const std::string kOldFileRewritten = kOldFile.substr(0, kOldFile.size() - 7);

// Holds what one test needs. ctx is built from console and files, so it must stay declared after
// them: members are initialised in the order of their declaration, whatever the initialiser list
// says.
struct ConfigTest {
  ConfigTest() : files(console), ctx(console, files) { InitScreenDriver(ctx); }
  TempFolder folder;
  FaultConsole console;
  FaultFiles files;
  Context ctx;

  void Answers(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) console.AddInputLine(line);
  }
  // Acts as a name given at program start: the command then does not ask for one and adds nothing
  // to it, so an extension has to be part of the name passed here.
  void NameOnCommandLine(const std::string& name) {
    ctx.state.HasConfigParameter = true;
    ctx.state.ConfigParameter = name;
  }
  // Compares whole rows, so a part of a line is not found, and neither is a line with more text
  // behind it.
  bool Shows(std::string_view line) const {
    for (const std::string& row : console.Lines()) {
      if (row == line) return true;
    }
    return false;
  }
};

// ---- the dialogue ----

struct PromptCase {
  const char* label;
  // The number of dashes drawn between the brackets, such as 3 for a yes/no answer.
  int dashes;
  const char* shown;  // the defaults' value after "Enter = "
};

// The rows must stay in dialogue order, because the test uses the index as the number of prompts
// to pass. The script appears as BASIC, without the .DAT that it is stored with.
const PromptCase kPromptCases[] = {
    {"   Driver type [HANDSHAKE, INTERRUPT, BIOS]", 9, "INTERRUPT"},
    {"   Name of your BBS", 40, "Lantern Harbor"},
    {"   Do you want to write the log file if there is no upgrade?", 3, "YES"},
    {"   Do you want \"Registered via Brindlex\" written to USERS Comment2 field?", 3, "YES"},
    {"   Do you want to display the opening screen?", 3, "YES"},
    {"   What question would you like to ask when Brindlex first opens?", 68,
     "Would you like to continue with registration?"},
    {"   Name and location of Welcome Screen to use", 40, "WELCOME"},
    {"   Name and location of Closing Screen to use", 40, "CLOSE"},
    {"   Name and location of Log file to use", 40, "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG"},
    {"   Filename of your initial opening script (NO extension please)", 14, "BASIC"},
    {"   Maximum security to enable upgrade?", 3, "0"},
};

TEST(ConfigCommand, EachPromptShowsLabelTemplateValueAndArrow) {
  // With n empty answers the dialogue reaches prompt n + 1, where the missing input throws and
  // leaves the screen as that prompt drew it.
  for (int n = 0; n < 11; ++n) {
    const PromptCase& row = kPromptCases[n];
    ConfigTest t;
    SetConfigDefaults(t.ctx);
    for (int i = 0; i < n; ++i) t.console.TypeLine("");
    EXPECT_THROW(EditConfig(t.ctx), ScriptExhausted) << row.label;
    // The cursor waits in the arrow's row, so the other rows are found by counting up from it:
    // value, template, label, blank row. The arrow fills columns 1 to 7 and the cursor stands in
    // column 9, one column further on than directly behind it.
    int r = t.console.CursorRow();
    EXPECT_EQ(t.console.Line(r - 4), "") << row.label;
    EXPECT_EQ(t.console.Line(r - 3), row.label) << row.label;
    EXPECT_EQ(t.console.Line(r - 2), "       [" + std::string(row.dashes, '-') + "]") << row.label;
    EXPECT_EQ(t.console.Line(r - 1), std::string("Enter = ") + row.shown) << row.label;
    EXPECT_EQ(t.console.Line(r), "------>") << row.label;
    EXPECT_EQ(t.console.CursorColumn(), 9) << row.label;
  }
}

TEST(ConfigCommand, DialogueStartsOnAClearedScreen) {
  ConfigTest t;
  SetConfigDefaults(t.ctx);
  // If the screen were not cleared, this text would stay in row 1 and the prompt would stand lower
  // than expected: blank row 1, label 2, template 3, value 4, arrow 5.
  ShowLine(t.ctx, "left over");
  EXPECT_THROW(EditConfig(t.ctx), ScriptExhausted);
  EXPECT_EQ(t.console.Line(1), "");
  EXPECT_EQ(t.console.Line(2), kPromptCases[0].label);
  EXPECT_EQ(t.console.CursorRow(), 5);
}

using Getter = std::string (*)(const DoorConfig&);

// One answer given at one prompt, and the value that its field must hold afterwards.
struct AcceptCase {
  const char* name;
  int prompt;  // 1 to 11, in dialogue order
  const char* answer;
  // Reads the field that the prompt sets. It is a plain function pointer, so the lambdas below
  // must not capture anything.
  Getter field;
  const char* stored;
};

Getter Driver = [](const DoorConfig& c) { return c.DriverType.Str(); };
Getter Bbs = [](const DoorConfig& c) { return c.BbsName.Str(); };
Getter LogNoUp = [](const DoorConfig& c) { return c.LogWithoutUpgrade.Str(); };
Getter Comment2 = [](const DoorConfig& c) { return c.WriteComment2.Str(); };
Getter Opening = [](const DoorConfig& c) { return c.ShowOpeningScreen.Str(); };
Getter Question = [](const DoorConfig& c) { return c.OpeningQuestion.Str(); };
Getter Welcome = [](const DoorConfig& c) { return c.WelcomeScreen.Str(); };
Getter Closing = [](const DoorConfig& c) { return c.ClosingScreen.Str(); };
Getter Log = [](const DoorConfig& c) { return c.LogFile.Str(); };
Getter Script = [](const DoorConfig& c) { return c.InitialScript.Str(); };
Getter MaxSec = [](const DoorConfig& c) { return c.MaxSecurity.Str(); };

// Answers are upper-cased, except for the question. At the BBS name, yes/no, question and security
// prompts an answer of one character changes nothing: "5" leaves 0, while " 5" has two characters
// and is stored. The script name does take one letter, gets .DAT and is cut to 12, so abcdefghi
// makes 13 characters and loses the T. The long BBS name has 46 letters and ends at the 40th, the
// second N.
const AcceptCase kAcceptCases[] = {
    {"driver in lower case", 1, "bios", Driver, "BIOS"},
    {"driver HANDSHAKE", 1, "HANDSHAKE", Driver, "HANDSHAKE"},
    {"unknown driver", 1, "FOSSIL", Driver, "INTERRUPT"},
    {"driver with a blank", 1, " BIOS", Driver, "INTERRUPT"},
    {"driver with more", 1, "BIOSX", Driver, "INTERRUPT"},
    {"empty answer", 1, "", Driver, "INTERRUPT"},
    {"BBS name upper-cased", 2, "Night Owl", Bbs, "NIGHT OWL"},
    {"BBS name of one letter", 2, "N", Bbs, "Lantern Harbor"},
    {"BBS name cut to 40", 2, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst", Bbs,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN"},
    {"yes/no of one letter", 3, "N", LogNoUp, "YES"},
    {"yes/no NO", 3, "no", LogNoUp, "NO"},
    {"yes/no cut to 3", 3, "nope", LogNoUp, "NOP"},
    {"Comment2 setting", 4, "No", Comment2, "NO"},
    {"opening screen, blanks count", 5, " n", Opening, " N"},
    {"opening screen, one blank", 5, " ", Opening, "YES"},
    {"question keeps its case", 6, "Shall we go on?", Question, "Shall we go on?"},
    {"question of one letter", 6, "y", Question, "Would you like to continue with registration?"},
    {"welcome screen", 7, "c:\\pcb\\hi", Welcome, "C:\\PCB\\HI"},
    {"closing screen", 8, "bye", Closing, "BYE"},
    {"log file", 9, "d:\\door.log", Log, "D:\\DOOR.LOG"},
    {"script gets .DAT", 10, "intro", Script, "INTRO.DAT"},
    {"script of one letter", 10, "x", Script, "X.DAT"},
    {"script with a dot", 10, "a.b", Script, "A.B.DAT"},
    {"script cut to 12", 10, "abcdefghi", Script, "ABCDEFGHI.DA"},
    {"script empty answer", 10, "", Script, "BASIC.DAT"},
    {"max security of one digit", 11, "5", MaxSec, "0"},
    {"max security 05", 11, "05", MaxSec, "05"},
    {"max security keeps its blank", 11, " 5", MaxSec, " 5"},
};

TEST(ConfigCommand, AnswersAreTakenByTheirFieldsRule) {
  for (const AcceptCase& row : kAcceptCases) {
    ConfigTest t;
    SetConfigDefaults(t.ctx);
    // The answer goes to its own prompt and ENTER to the other ten. Nothing is queued for the six
    // access prompts; EditConfig still runs to its end.
    for (int i = 1; i <= 11; ++i) t.console.AddInputLine(i == row.prompt ? row.answer : "");
    EditConfig(t.ctx);
    EXPECT_EQ(row.field(t.ctx.config), row.stored) << row.name;
  }
}

TEST(ConfigCommand, ScriptNameIsShownUpToItsFirstDot) {
  struct Row {
    const char* stored;
    const char* shown;
  };
  // A name without a dot shows no value at all, not the whole name, as the NODOT row expects.
  for (Row row :
       {Row{"A.B.DAT", "Enter = A"}, Row{"NODOT", "Enter ="}, Row{"INTRO.DAT", "Enter = INTRO"}}) {
    ConfigTest t;
    SetConfigDefaults(t.ctx);
    t.ctx.config.InitialScript = row.stored;
    // Nine ENTERs pass prompts 1 to 9, and the dialogue stops at the tenth, the script name.
    for (int i = 0; i < 9; ++i) t.console.TypeLine("");
    EXPECT_THROW(EditConfig(t.ctx), ScriptExhausted) << row.stored;
    EXPECT_EQ(t.console.Line(t.console.CursorRow() - 1), row.shown) << row.stored;
  }
}

// ---- the starting access values ----

TEST(ConfigCommand, AccessDialogueShowsTheHeadingAndTheStartingValues) {
  ConfigTest t;
  SetConfigDefaults(t.ctx);
  // Differs from the default ~, so the prompt can show 20 only if it reads the stored value.
  t.ctx.config.StartingAccess.SecurityLevel = "20";
  // The access dialogue follows the eleven settings and starts on a cleared screen, which puts its
  // heading in row 1.
  for (int i = 0; i < 11; ++i) t.console.TypeLine("");
  EXPECT_THROW(EditConfig(t.ctx), ScriptExhausted);
  EXPECT_EQ(t.console.Line(1), "Please enter the starting values for user upgrade");
  EXPECT_EQ(t.console.Line(2), "");
  EXPECT_EQ(t.console.Line(3), "   Security level [ Enter = 20 ] -->");
  EXPECT_EQ(t.ctx.state.HeadingText, " ");
}

TEST(ConfigCommand, EmptyOrBlankAccessValuesAreStoredAsTilde) {
  struct Row {
    const char* name;
    std::vector<std::string> answers;  // security, time, bytes, conferences, days, expired
    std::vector<std::string> stored;
  };
  // One blank counts as no value and is stored as ~, while two blanks are kept. In the last row
  // the X marks at places 1 and 3 become the conference numbers 01 and 03, and 7 days are padded
  // to 07.
  const Row rows[] = {
      {"ENTER everywhere keeps the defaults",
       {"", "", "", "", "", ""},
       {"~", "~", "~", "~", "~", "~"}},
      {"a single blank becomes ~", {" ", " ", " ", " ", "", ""}, {"~", "~", "~", "~", "~", "~"}},
      {"two blanks stay", {"  ", "  ", "  ", "", "", ""}, {"  ", "  ", "  ", "~", "~", "~"}},
      {"values are taken",
       {"20", "60", "500", "X X", "7", "365"},
       {"20", "60", "500", "0103", "07", "365"}},
  };
  for (const Row& row : rows) {
    ConfigTest t;
    SetConfigDefaults(t.ctx);
    // The eleven settings need their ENTERs first, or the access answers would be taken as
    // settings.
    t.Answers(std::vector<std::string>(11, ""));
    t.Answers(row.answers);
    EditConfig(t.ctx);
    const AccessAdjustment& a = t.ctx.config.StartingAccess;
    std::vector<std::string> got = {a.SecurityLevel.Str(),   a.DailyTimeLimit.Str(),
                                    a.DailyByteLimit.Str(),  a.ConferenceList.Str(),
                                    a.DaysUntilExpiry.Str(), a.ExpiredSecurityLevel.Str()};
    EXPECT_EQ(got, row.stored) << row.name;
  }
}

TEST(ConfigCommand, EmptyStartingValuesFromAShortFileBecomeTilde) {
  ConfigTest t;
  SetConfigDefaults(t.ctx);
  // ENTER keeps a value that is there, but an empty one must not be kept as it is: it has to come
  // out as ~.
  t.ctx.config.StartingAccess = AccessAdjustment{"", "", "", "", "", ""};
  t.Answers(std::vector<std::string>(17, ""));
  EditConfig(t.ctx);
  EXPECT_EQ(t.ctx.config.StartingAccess.ConferenceList, "~");
  EXPECT_EQ(t.ctx.config.StartingAccess.SecurityLevel, "~");
}

// ---- finding and opening the file ----

TEST(ConfigCommand, NotFoundQuestionTakesOnlyYOrY) {
  struct Row {
    const char* reply;
    bool goesOn;
  };
  // The whole reply has to be the single letter: "yes" and "Y " begin with it and are still a
  // refusal.
  for (Row row : {Row{"yes", false}, Row{"Y ", false}, Row{"", false}, Row{"n", false},
                  Row{"Y", true}, Row{"y", true}}) {
    ConfigTest t;
    t.Answers({"new", row.reply});
    {
      // The scope ends the Rewrite before the folder's entries are counted below, so that nothing
      // it holds until then is taken for a leftover.
      Rewrite rewrite;  // the command's: it ends here
      OpenConfig(t.ctx, rewrite);
      EXPECT_TRUE(t.Shows("NEW.CNF not found.  Do you wish to create a new one (y/n)?"))
          << "'" << row.reply << "'";
      // Going on, the new version is begun beside the name.
      EXPECT_EQ(t.folder.HiddenFiles("NEW", ".new").size(), row.goesOn ? 1U : 0U)
          << "'" << row.reply << "'";
      // The new file is written beside the name and takes it at the end.
      EXPECT_FALSE(t.folder.Exists("NEW.CNF")) << "'" << row.reply << "'";
      // The order matters: EditConfig settles the values, WriteConfig writes them to the hidden
      // new version, and only CommitRewrite gives that version its name. No answers are left, so
      // the file gets the defaults, which this test never sets itself.
      if (row.goesOn) {
        EditConfig(t.ctx);
        WriteConfig(t.ctx);
        CommitRewrite(t.ctx, rewrite);
        EXPECT_EQ(t.folder.Read("NEW.CNF"), kDefaultFile) << "'" << row.reply << "'";
      }
    }
    // Counts each entry of the folder, hidden ones too: NEW.CNF alone after a yes, nothing after a
    // refusal.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.folder.Path()),
                            std::filesystem::directory_iterator()),
              row.goesOn ? 1 : 0)
        << "'" << row.reply << "': nothing else is left";
  }
}

// A name that no configuration can be created under: the not-found
// question first, and after "y" the report of the create, which makes no
// backup.
class ConfigUncreatable : public ::testing::TestWithParam<UncreatableName> {};

TEST_P(ConfigUncreatable, IsAskedAboutThenReportedAsTheCreate) {
  const UncreatableName& row = GetParam();
  ConfigTest t;
  t.Answers({row.answer, "y", kUnaskedAnswer});
  RunConfigCommand(t.ctx);
  EXPECT_EQ(UnreadInput(t.console), kUnaskedInput) << "no dialogue";
  EXPECT_TRUE(ReportedAfter(t.console.Lines(),
                            row.fileName + " not found.  Do you wish to create a new one (y/n)?",
                            row));
  EXPECT_TRUE(std::filesystem::is_empty(t.folder.Path())) << "nothing is made";
}

INSTANTIATE_TEST_SUITE_P(Names, ConfigUncreatable, ::testing::ValuesIn(UncreatableNames(".CNF")),
                         RowName);

TEST(ConfigCommand, AskedNameGetsCnfAndTheQuestion) {
  ConfigTest t;
  t.Answers({"brindlex", "Y"});
  Rewrite rewrite;
  OpenConfig(t.ctx, rewrite);
  EXPECT_TRUE(t.Shows("   Name of Brindlex configuration file to load? (NO extension please)"));
  // The typed name is upper-cased and gets .CNF.
  EXPECT_EQ(t.ctx.state.CurrentFileName, "BRINDLEX.CNF");
  EXPECT_EQ(t.folder.HiddenFiles("BRINDLEX", ".new").size(), 1U) << "the new version is begun";
}

TEST(ConfigCommand, BlankNameReturnsToTheMenu) {
  ConfigTest t;
  // A name that begins with a blank counts as blank, whatever follows it. The second line must
  // stay unread: a dialogue that went on by mistake would consume it. Other tests here use it the
  // same way.
  t.Answers({" x", kUnaskedAnswer});
  RunConfigCommand(t.ctx);
  EXPECT_EQ(UnreadInput(t.console), kUnaskedInput) << "no dialogue";
  EXPECT_TRUE(std::filesystem::is_empty(t.folder.Path()));
}

TEST(ConfigCommand, CommandLineNameIsUsedAsTypedForEveryCommand) {
  ConfigTest t;
  t.folder.Write("brindlex.cnf", kOldFile);
  t.NameOnCommandLine("brindlex.cnf");
  t.Answers({"handshake"});
  // Together with the driver this makes 17 lines, one for each of the eleven settings and six
  // starting values.
  t.Answers(std::vector<std::string>(16, ""));
  RunConfigCommand(t.ctx);
  static_cast<void>(CloseText(t.ctx, t.ctx.state.InputFile));
  static_cast<void>(CloseText(t.ctx, t.ctx.state.OutputFile));
  EXPECT_FALSE(t.Shows("   Name of Brindlex configuration file to load? (NO extension please)"));
  EXPECT_EQ(t.ctx.state.CurrentFileName, "brindlex.cnf");
  std::string first = t.folder.Read("brindlex.cnf");
  // HANDSHAKE has nine letters, as INTERRUPT has, so the first line is eleven bytes with its CR
  // and LF.
  EXPECT_EQ(first.substr(0, 11), "HANDSHAKE\r\n");

  t.Answers({"interrupt"});
  t.Answers(std::vector<std::string>(16, ""));
  RunConfigCommand(t.ctx);
  static_cast<void>(CloseText(t.ctx, t.ctx.state.InputFile));
  static_cast<void>(CloseText(t.ctx, t.ctx.state.OutputFile));
  EXPECT_EQ(t.folder.Read("brindlex.cnf").substr(0, 11), "INTERRUPT\r\n");
  // The configuration keeps its lower-case name, but the name of the backup is upper-cased. After
  // the second run the backup holds the result of the first, and kOldFile is gone.
  EXPECT_EQ(t.folder.Read("BRINDLEX.BAK"), first);
}

TEST(ConfigCommand, BackupKeepsTheOldFileAndReplacesAnOlderBackup) {
  ConfigTest t;
  t.folder.Write("CONF.CNF", kOldFile);
  t.folder.Write("CONF.BAK", "older generation\r\n");
  // Only the name is queued. The prompts then act as if ENTER were pressed and keep the old
  // values, so the new file equals the old one without its 18th line.
  t.Answers({"conf"});
  RunConfigCommand(t.ctx);
  static_cast<void>(CloseText(t.ctx, t.ctx.state.InputFile));
  static_cast<void>(CloseText(t.ctx, t.ctx.state.OutputFile));
  EXPECT_EQ(t.folder.Read("CONF.BAK"), kOldFile);
  EXPECT_EQ(t.folder.Read("CONF.CNF"), kOldFileRewritten);
  EXPECT_TRUE(t.folder.HiddenFiles("CONF", ".new").empty()) << "no unfinished new version";
}

TEST(ConfigCommand, OldValuesAreShownAsCurrentValues) {
  ConfigTest t;
  t.folder.Write("CONF.CNF", kOldFile);
  t.NameOnCommandLine("CONF.CNF");
  // One ENTER passes the driver prompt and the dialogue stops at the second, with both old values
  // still on the screen.
  t.console.TypeLine("");
  Rewrite rewrite;
  OpenConfig(t.ctx, rewrite);
  // Until the commit the backup has a hidden name, so that an older CONF.BAK is still there if the
  // command does not get to its end.
  const std::vector<std::string> backup = t.folder.HiddenFiles("CONF", ".bak");
  ASSERT_EQ(backup.size(), 1U) << "backed up beside the name, to be read from there";
  ASSERT_EQ(t.folder.Read(backup.front()), kOldFile);
  EXPECT_THROW(EditConfig(t.ctx), ScriptExhausted);
  EXPECT_TRUE(t.Shows("Enter = BIOS"));
  EXPECT_TRUE(t.Shows("Enter = OLD BOARD"));
}

TEST(ConfigCommand, BakFileOnTheCommandLineIsRefusedAsAFailedBackup) {
  ConfigTest t;
  t.folder.Write("OLD.BAK", kOldFile);
  // The backup of OLD.BAK would be called OLD.BAK as well, so there could be no second copy, and
  // the command has to stop before its first prompt.
  t.NameOnCommandLine("OLD.BAK");
  t.Answers({kUnaskedAnswer});
  RunConfigCommand(t.ctx);
  EXPECT_EQ(UnreadInput(t.console), kUnaskedInput) << "no dialogue";
  EXPECT_TRUE(t.Shows("Unable to backup OLD.BAK."));
  EXPECT_EQ(t.folder.Read("OLD.BAK"), kOldFile);
}

TEST(ConfigCommand, FailedCreatePutsTheFileBackUnderItsName) {
  ConfigTest t;
  t.folder.Write("CONF.CNF", kOldFile);
  t.NameOnCommandLine("CONF.CNF");
  // With 0 the very first create fails, which comes after the old file was found and before any
  // prompt.
  t.files.createsBeforeFailure = 0;
  t.Answers({kUnaskedAnswer});
  RunConfigCommand(t.ctx);
  EXPECT_EQ(UnreadInput(t.console), kUnaskedInput) << "no dialogue";
  EXPECT_TRUE(t.Shows("Unable to open CONF.CNF Press ENTER to continue."));
  EXPECT_TRUE(t.Shows("Error Code =  5"));
  // The error holds the command up for at least five seconds on the console's clock.
  EXPECT_GE(t.console.ElapsedMs(), 5000);
  EXPECT_EQ(t.folder.Read("CONF.CNF"), kOldFile);
  EXPECT_FALSE(t.folder.Exists("CONF.BAK"));
  EXPECT_TRUE(t.folder.HiddenFiles("CONF", ".new").empty()) << "no unfinished new version";
}

// A hidden file is not found by the search but opens: creating the new
// file under the same name would empty it before it is read.
TEST(ConfigCommand, HiddenFileIsRefusedAndKept) {
  ConfigTest t;
  t.folder.Write(".HIDDEN.CNF", kOldFile);
  t.NameOnCommandLine(".HIDDEN.CNF");
  t.Answers({kUnaskedAnswer});
  RunConfigCommand(t.ctx);
  EXPECT_EQ(UnreadInput(t.console), kUnaskedInput) << "no dialogue";
  EXPECT_TRUE(t.Shows("Unable to open .HIDDEN.CNF Press ENTER to continue."));
  EXPECT_TRUE(t.Shows("Error Code =  5"));
  EXPECT_EQ(t.folder.Read(".HIDDEN.CNF"), kOldFile);
}

// A name of nine letters keeps only ".CN" of its extension, and its backup
// name ABCDEFGHI.BAK does not fit the 12 bytes of BackupFileName: the old
// configuration is loaded from the backup under its full name all the
// same, and an unrelated file of the cut name ABCDEFGHI.BA is not read.
TEST(ConfigCommand, ALongNameIsLoadedFromItsWholeBackupName) {
  ConfigTest t;
  t.folder.Write("ABCDEFGHI.CN", kOldFile);
  // A decoy under the cut name. It holds the defaults, so reading it by mistake would show Lantern
  // Harbor where OLD BOARD is expected.
  t.folder.Write("ABCDEFGHI.BA", kDefaultFile);
  // With .CNF the name has 13 characters; cut to 12 it is the ABCDEFGHI.CN written above.
  t.Answers({"abcdefghi", "handshake"});
  t.Answers(std::vector<std::string>(16, ""));
  RunConfigCommand(t.ctx);
  EXPECT_EQ(UnreadInput(t.console), "") << "the whole dialogue was asked";
  EXPECT_FALSE(t.console.Showed("ABCDEFGHI.CN not found.  Do you wish to create a new one (y/n)?"));
  EXPECT_TRUE(t.console.Showed("Enter = OLD BOARD"));
  EXPECT_EQ(t.ctx.state.BackupFileName, "ABCDEFGHI.BA");
  // substr(4) drops BIOS, the old driver, and keeps the line end and the other sixteen lines.
  EXPECT_EQ(t.folder.Read("ABCDEFGHI.CN"), "HANDSHAKE" + kOldFileRewritten.substr(4));
  EXPECT_EQ(t.folder.Read("ABCDEFGHI.BAK"), kOldFile);
  EXPECT_EQ(t.folder.Read("ABCDEFGHI.BA"), kDefaultFile) << "untouched";
}

// The command line's name of twelve characters with no extension: its
// backup ABCDEFGHIJKL.BAK, cut to 12 bytes, would be the file's own name.
TEST(ConfigCommand, ATwelveCharacterParameterIsLoadedFromItsWholeBackupName) {
  ConfigTest t;
  t.folder.Write("ABCDEFGHIJKL", kOldFile);
  t.NameOnCommandLine("ABCDEFGHIJKL");
  t.Answers({"handshake"});
  t.Answers(std::vector<std::string>(16, ""));
  RunConfigCommand(t.ctx);
  // An empty rest shows that the 17 prompts took all 17 lines; a command that stopped early would
  // leave some of them.
  EXPECT_EQ(UnreadInput(t.console), "") << "the whole dialogue was asked";
  EXPECT_FALSE(t.console.Showed("ABCDEFGHIJKL not found.  Do you wish to create a new one (y/n)?"));
  EXPECT_TRUE(t.console.Showed("Enter = OLD BOARD"));
  EXPECT_EQ(t.folder.Read("ABCDEFGHIJKL"), "HANDSHAKE" + kOldFileRewritten.substr(4));
  EXPECT_EQ(t.folder.Read("ABCDEFGHIJKL.BAK"), kOldFile);
}

// The backup is made, but its copy is gone before it is read: that is a
// failed backup, not a missing file, and the configuration stays.
// A file that was found but is gone when its backup is made is a failed
// backup: the question for a new file is only for a name without one.
TEST(ConfigCommand, AFileGoneBeforeItsBackupIsAFailedBackup) {
  ConfigTest t;
  t.folder.Write("CONF.CNF", kOldFile);
  t.folder.Write("CONF.BAK", "older generation\r\n");
  t.files.vanishingFile = "CONF.CNF";
  t.NameOnCommandLine("CONF.CNF");
  t.Answers({kUnaskedAnswer});
  RunConfigCommand(t.ctx);
  EXPECT_EQ(UnreadInput(t.console), kUnaskedInput) << "no dialogue";
  EXPECT_FALSE(t.Shows("CONF.CNF not found.  Do you wish to create a new one (y/n)?"));
  EXPECT_TRUE(t.Shows("Unable to backup CONF.CNF."));
  EXPECT_TRUE(t.Shows("Error Code =  2"));
  EXPECT_EQ(SortedEntries(t.folder.Path()), std::vector<std::string>{"CONF.BAK"});
  EXPECT_EQ(t.folder.Read("CONF.BAK"), "older generation\r\n");
}

// A configuration that is a link to its own backup would go with the old
// backup; so would one that is a link out of the folder's reach.
TEST(ConfigCommand, AFileThatIsItsOwnBackupIsRefused) {
  ConfigTest t;
  t.folder.Write("TEST.BAK", kOldFile);
  // The target is relative and is looked up in the link's own folder, so TEST.CNF and TEST.BAK are
  // one file. Replacing the old backup would destroy the only copy of the configuration.
  std::filesystem::create_symlink("TEST.BAK", t.folder.Path() / "TEST.CNF");
  t.Answers({"test"});
  t.Answers({kUnaskedAnswer});
  RunConfigCommand(t.ctx);
  EXPECT_EQ(UnreadInput(t.console), kUnaskedInput) << "no dialogue";
  EXPECT_TRUE(t.Shows("Unable to backup TEST.CNF."));
  EXPECT_TRUE(t.Shows("Error Code =  5"));
  EXPECT_EQ(t.folder.Read("TEST.BAK"), kOldFile);
  EXPECT_TRUE(std::filesystem::is_symlink(t.folder.Path() / "TEST.CNF"));
}

// ---- the program ending in the middle ----

// A new configuration cut short leaves nothing: no empty file to be read
// later as seventeen empty fields.
TEST(ConfigCommand, ANewConfigurationCutShortLeavesNoFile) {
  ConfigTest t;
  t.Answers({"fresh", "y", "bios"});
  // Each line counts with two bytes for its end: fresh is 5 + 2, y is 1 + 2 and bios is 4 + 2,
  // together 16. At that point the new version has been begun but not committed.
  t.console.stdinBytesBeforeInterrupt = 7 + 3 + 6;  // at the second prompt
  // The key s picks the configuration command in the menu.
  t.console.TypeKeys("s");
  RunResult r = RunProgram(t.ctx);
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(std::filesystem::is_empty(t.folder.Path()));
}

TEST(ConfigCommand, ProgramEndingMidCommandLeavesTheConfigurationInPlace) {
  struct Row {
    const char* name;
    int stdinBytesBeforeFailure;
    bool failWrite;
    int status;
  };
  // An empty line is two bytes, so 4 * 2 lets four prompts be answered and fails at the fifth. The
  // second row uses -1 to leave the input alone, and its first write fails instead.
  const Row rows[] = {
      {"standard input fails at the fifth prompt", 4 * 2, false, 100},
      {"the new file cannot be written", -1, true, 101},
  };
  for (const Row& row : rows) {
    ConfigTest t;
    t.folder.Write("CONF.CNF", kOldFile);
    t.folder.Write("CONF.BAK", "older generation\r\n");
    t.NameOnCommandLine("CONF.CNF");
    t.Answers(std::vector<std::string>(17, ""));
    t.console.stdinBytesBeforeFailure = row.stdinBytesBeforeFailure;
    if (row.failWrite) t.files.writesBeforeFailure = 0;
    t.console.TypeKeys("s");
    RunResult r{};
    // If the planned failure does not come, the command ends, the menu asks for another key and
    // the console throws. Catching that gives the row a status of -1 to fail with, and the rows
    // after it still run.
    try {
      r = RunProgram(t.ctx);
    } catch (const ScriptExhausted&) {
      r = {-1, "the command ran to its end"};
    }
    EXPECT_EQ(r.status, row.status) << row.name << ": " << r.message;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the text.
    EXPECT_EQ(r.message.rfind("Runtime error " + std::to_string(row.status), 0), 0u) << row.name;
    // The whole listing is compared, so a further file beside these two fails the row. Both old
    // files survive because the new version and the backup wait under hidden names until the
    // commit.
    EXPECT_EQ(SortedEntries(t.folder.Path()), (std::vector<std::string>{"CONF.BAK", "CONF.CNF"}))
        << row.name;
    EXPECT_EQ(t.folder.Read("CONF.CNF"), kOldFile) << row.name;
    EXPECT_EQ(t.folder.Read("CONF.BAK"), "older generation\r\n") << row.name << ": untouched";
  }
}

}  // namespace
