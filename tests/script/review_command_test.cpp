#include "script/review_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_command_support.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

const std::string kCheck = kDefaultCheck;

struct ReviewTest : ::testing::Test {
  TempFolder folder;
  CommandFixture f;
};

TEST_F(ReviewTest, EnterKeepsEveryLineKind) {
  const std::string longText(100, 'x');
  // One line of each kind. Commas between check fields are read like semicolons and written as
  // semicolons, missing fields get their defaults, the ";" after "@" is dropped, and 100
  // characters are cut to 79.
  const std::string script =
      Lines({"%bull1", "&a comment", "*Your town?", "$03,20,W,RED", "@;Welcome",
             "#What is your name?", "$", "#" + longText, "$05;10;B;"});
  folder.Write("BASIC.DAT", script);
  // Only the name is given. An ended input counts as ENTER at the review's prompts, so each item
  // is kept.
  f.Answers({"basic"});  // then input ends: ENTER at every prompt
  RunResult r = f.RunMenu("c");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("BASIC.DAT"),
            Lines({"%bull1", "&a comment", "*Your town?", "$03;20;W;RED;N;~;~;~;~;~;~;N;NONE;",
                   "@Welcome", "#What is your name?", kCheck, "#" + longText.substr(0, 79),
                   "$05;10;B;NONE;N;~;~;~;~;~;~;N;NONE;"}));
  // The backup is the old file itself, so it keeps the commas and the full 100 characters that the
  // new file has lost.
  EXPECT_EQ(folder.Read("BASIC.BAK"), script);
}

TEST_F(ReviewTest, ChangedAndDeletedItems) {
  // The answer "7" becomes the two-digit $07. A check after a deleted question still asks its
  // three prompts, so the answers must include them, although its line is not written. " x"
  // deletes as blanks do, since only the first character counts.
  folder.Write("BASIC.DAT", Lines({"%B1", "#Q1", "$", "#Q2", "$05;10;N;", "@C", "&gone"}));
  f.Answers({"basic", "", "new question",  // %B1 kept, #Q1 changed
             "7", "", "",                  // its check: minimum length 7
             "   ",                        // #Q2 deleted
             "", "", "",                   // its check runs and is dropped
             "",                           // @C kept
             " x"});                       // &gone deleted
  RunResult r = f.RunMenu("c");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("BASIC.DAT"),
            Lines({"%B1", "#new question", "$07;68;N;NONE;N;~;~;~;~;~;~;N;NONE;", "@C"}));
}

TEST_F(ReviewTest, AnItemWithALeadingBlankGoesWithItsCheck) {
  // ENTER accepts the text as it stands, but it starts with a blank and so counts as deleted; the
  // "$" line belongs to it and goes too.
  folder.Write("BASIC.DAT", Lines({"# blank first", "$05;;W;", "#kept"}));
  f.Answers({"basic"});
  f.RunMenu("c");
  EXPECT_EQ(folder.Read("BASIC.DAT"), Lines({"#kept"}));
}

auto EndRows() {
  struct Row {
    const char* name;
    std::string script;
    std::string kept;
  };
  return std::vector<Row>{
      {"empty line", Lines({"#A", "", "#B"}), Lines({"#A"})},
      {"unknown marker", Lines({"#A", "Xrest", "#B"}), Lines({"#A"})},
      {"blank marker", Lines({"#A", " #B", "#C"}), Lines({"#A"})},
      {"Ctrl-Z", Lines({"#A"}) + "\x1a" + Lines({"#B"}), Lines({"#A"})},
      {"end without a line end", "#A\r\n#B", Lines({"#A", "#B"})},
      {"empty file", "", ""},
  };
}

using ReviewEnd = RowTest<decltype(EndRows())::value_type, ReviewTest>;

TEST_P(ReviewEnd, TheReviewEndsAtALineWithoutAMarker) {
  folder.Write("BASIC.DAT", row.script);
  f.Answers({"basic"});
  RunResult r = f.RunMenu("c");
  EXPECT_EQ(r.status, 0) << row.name;
  EXPECT_EQ(folder.Read("BASIC.DAT"), row.kept) << row.name;
  EXPECT_EQ(folder.Read("BASIC.BAK"), row.script) << row.name;
  EXPECT_TRUE(folder.HiddenFiles("BASIC", ".new").empty()) << row.name;
}

INSTANTIATE_TEST_SUITE_P(ReviewTest, ReviewEnd, ::testing::ValuesIn(EndRows()), ByRowName());

TEST_F(ReviewTest, AnyByteButCrAndCtrlZComesBackUnchanged) {
  std::string text;
  for (int b = 0; b < 256; ++b) {
    // Leaves the 223 values from 33 to 255. CR and Ctrl-Z would end a line or the file; the blank
    // is left out along with the control bytes, which get a line of their own.
    if (b != '\r' && b != 26 && b > ' ') text.push_back(static_cast<char>(b));
  }
  // The "x" keeps a control byte from being the first character of the text.
  std::string controls = "%x";
  for (int b = 0; b < ' '; ++b) {
    if (b != '\r' && b != 26) controls.push_back(static_cast<char>(b));
  }
  const std::string script = Lines(
      {"#" + text.substr(0, 79), "@" + text.substr(79, 79), "*" + text.substr(158), controls});
  folder.Write("BASIC.DAT", script);
  f.Answers({"basic"});
  f.RunMenu("c");
  EXPECT_EQ(folder.Read("BASIC.DAT"), script);
}

TEST_F(ReviewTest, ALeadingCheckLineIsKeptWhateverCameBefore) {
  // The first review ends with a deleted item; the second script opens
  // with a "$" line that has no item before it.
  folder.Write("ONE.DAT", Lines({"#X"}));
  folder.Write("TWO.DAT", Lines({"$05;;", "#Y"}));
  // The two blanks delete #X. Of the four empty answers three go to the leading check and one to
  // #Y. Were the deletion remembered into the second review, the check of TWO.DAT would be
  // dropped.
  f.Answers({"one", "  ", "two", "", "", "", ""});
  RunResult r = f.RunMenu("cc");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("ONE.DAT"), "");
  EXPECT_EQ(folder.Read("TWO.DAT"), Lines({"$05;68;N;NONE;N;~;~;~;~;~;~;N;NONE;", "#Y"}));
}

// Each review replaces the backup, so after the second one the text "Old" is in neither file.
TEST_F(ReviewTest, TheBackupOfASecondReviewHoldsTheFirstResult) {
  folder.Write("BASIC.DAT", Lines({"#Old"}));
  f.Answers({"basic", "First", "basic", "Second"});
  RunResult r = f.RunMenu("cc");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("BASIC.BAK"), Lines({"#First"}));
  EXPECT_EQ(folder.Read("BASIC.DAT"), Lines({"#Second"}));
}

TEST_F(ReviewTest, FiveThousandLinesWithEnter) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2500; ++i) {
    lines.push_back("#Question " + std::to_string(i));
    // The length runs from 10 to 59 and starts again at every fiftieth question, so it has two
    // digits throughout and comes back as it was written.
    lines.push_back("$02;" + std::to_string(10 + i % 50) + ";N;");
  }
  folder.Write("LONG.DAT", Lines(lines));
  f.console.AddInputLine("long");
  // Four prompts for each pair: one for the question and three for its check, 10000 answers in
  // all.
  for (int i = 0; i < 2500 * 4; ++i) f.console.AddInputLine("");
  f.console.AddInputLine("not read");
  RunResult r = f.RunMenu("c");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> expected;
  for (int i = 0; i < 2500; ++i) {
    expected.push_back("#Question " + std::to_string(i));
    expected.push_back("$02;" + std::to_string(10 + i % 50) + ";N;NONE;N;~;~;~;~;~;~;N;NONE;");
  }
  EXPECT_EQ(folder.Read("LONG.DAT"), Lines(expected));
  EXPECT_EQ(UnreadInput(f.console), "not read\r\n") << "one answer per prompt";
}

TEST_F(ReviewTest, TheScreenShowsTheItemAndItsCurrentValue) {
  folder.Write("BASIC.DAT", Lines({"#What is your name?"}));
  f.Answers({"basic", "", "", "", ""});
  // Called directly, so that no menu follows and the last screen of the review is still there to
  // compare.
  RunReviewCommand(f.ctx);
  EXPECT_TRUE(
      f.ShowsLine("   Change this script QUESTION, enter spaces to delete, ENTER to accept"));
  EXPECT_TRUE(f.ShowsLine("Enter = What is your name?"));
  EXPECT_FALSE(f.ctx.state.ContinueLoop);
}

// The failures before the review begins: the message, the pause, the menu,
// and the script under its own name, byte for byte.
TEST_F(ReviewTest, AScriptThatIsNotThere) {
  f.Answers({"nosuch", kUnaskedAnswer});
  RunReviewCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "no review";
  EXPECT_EQ(f.console.Line(f.console.CursorRow()), "NOSUCH.DAT not found.  Returning to menu.");
  // The message has 41 characters and a blank after it makes 42, so the cursor stands in column
  // 43, counted from 1.
  EXPECT_EQ(f.console.CursorColumn(), 43) << "the message ends with a blank and no line end";
  EXPECT_GE(f.console.ElapsedMs(), 5000);
  EXPECT_FALSE(folder.Exists("NOSUCH.DAT"));
  EXPECT_FALSE(folder.Exists("NOSUCH.BAK"));
}

TEST_F(ReviewTest, ABackupThatCannotBeMade) {
  const std::string script = Lines({"#Q"});
  folder.Write("BASIC.DAT", script);
  // A folder under the backup name cannot be replaced by a file, which makes the backup fail
  // without any simulated error.
  std::filesystem::create_directory(folder.Path() / "BASIC.BAK");
  f.Answers({"basic", kUnaskedAnswer});
  RunReviewCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "no review";
  EXPECT_TRUE(f.ShowsLine("Unable to backup BASIC.DAT."));
  EXPECT_TRUE(f.ShowsLine("Error Code =  5"));
  EXPECT_GE(f.console.ElapsedMs(), 5000);
  EXPECT_EQ(folder.Read("BASIC.DAT"), script);
}

// The review reads the backup where it waits, not the older backup under
// the backup name: an older backup that goes meanwhile changes nothing.
TEST_F(ReviewTest, TheReviewReadsTheBackupMadeForItNotTheOlderOne) {
  const std::string script = Lines({"#Q"});
  folder.Write("BASIC.DAT", script);
  folder.Write("BASIC.BAK", Lines({"#OLDER"}));
  f.files.vanishingFile = "BASIC.BAK";  // gone just before it is read
  f.Answers({"basic", ""});
  RunReviewCommand(f.ctx);
  EXPECT_TRUE(f.ShowsLine("Enter = Q")) << "the question of the file, not of the older backup";
  // The older backup has been replaced and no work file is left beside the two names.
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"BASIC.BAK", "BASIC.DAT"}));
  EXPECT_EQ(folder.Read("BASIC.DAT"), script);
  EXPECT_EQ(folder.Read("BASIC.BAK"), script);
}

// Nine letters: the name is cut to ABCDEFGHI.DA and its backup is
// ABCDEFGHI.BAK, though BackupFileName holds ABCDEFGHI.BA; the review
// reads the backup under its whole name, never a file of the cut one.
TEST_F(ReviewTest, ALongNameIsReadFromItsWholeBackupName) {
  const std::string script = Lines({"#Q"});
  folder.Write("ABCDEFGHI.DA", script);
  // A decoy under the cut backup name: if the review opened or replaced it, its content would show
  // up in the checks below.
  folder.Write("ABCDEFGHI.BA", Lines({"#unrelated"}));
  f.Answers({"abcdefghi", "Changed"});
  RunReviewCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), "") << "the name and the question were asked";
  EXPECT_EQ(folder.Read("ABCDEFGHI.DA"), Lines({"#Changed"}));
  EXPECT_EQ(folder.Read("ABCDEFGHI.BAK"), script);
  EXPECT_EQ(folder.Read("ABCDEFGHI.BA"), Lines({"#unrelated"}));
}

TEST_F(ReviewTest, ANewFileThatCannotBeCreatedLeavesTheScriptAsItWas) {
  const std::string script = Lines({"#Q", "$"});
  folder.Write("BASIC.DAT", script);
  // The backup has been taken by the time the new file fails, so the command must give the script
  // its old name back; that is why no .BAK is left.
  f.files.failCreateOf = "BASIC.DAT";
  f.Answers({"basic"});
  RunResult r = f.RunMenu("c");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(folder.Read("BASIC.DAT"), script);
  EXPECT_FALSE(folder.Exists("BASIC.BAK"));
}

TEST_F(ReviewTest, ANewFileThatCannotBeCreatedIsReported) {
  folder.Write("BASIC.DAT", Lines({"#Q"}));
  f.files.failCreateOf = "BASIC.DAT";
  f.Answers({"basic", kUnaskedAnswer});
  RunReviewCommand(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "no review";
  EXPECT_TRUE(f.ShowsLine("Unable to open BASIC.DAT Press ENTER to continue."));
  EXPECT_TRUE(f.ShowsLine("Error Code =  5"));
  EXPECT_GE(f.console.ElapsedMs(), 5000);
  EXPECT_EQ(f.ctx.state.InputFile.mode, TextFile::Mode::Closed) << "the backup copy is closed";
}

// The program ends in the middle of the review: the script is put back.
auto MiddleRows() {
  struct Row {
    const char* name;
    int writes;
    int reads;
    int stdinBytes;
    int status;
  };
  return std::vector<Row>{
      {"a write fails", 0, -1, -1, 101},
      {"a read fails", -1, 0, -1, 100},
      {"an interrupt", -1, -1, 9, 255},
  };
}

using ReviewEndInTheMiddle = RowTest<decltype(MiddleRows())::value_type, ReviewTest>;

TEST_P(ReviewEndInTheMiddle, PutsTheScriptBack) {
  // Long enough that the new version is written in more than one run: the
  // first run goes out in the middle of the review.
  std::vector<std::string> lines;
  lines.reserve(4000);
  for (int i = 0; i < 4000; ++i) lines.push_back("#Question number " + std::to_string(i));
  const std::string script = Lines(lines);
  folder.Write("BASIC.DAT", script);
  f.files.writesBeforeFailure = row.writes;
  f.files.readsBeforeFailure = row.reads;
  f.console.stdinBytesBeforeInterrupt = row.stdinBytes;
  f.Answers({"basic", "", "", ""});
  RunResult r = f.RunMenu("c");
  EXPECT_EQ(r.status, row.status) << row.name;
  if (row.status != 255) {
    EXPECT_EQ(r.message.rfind("Runtime error " + std::to_string(row.status), 0), 0u)
        << row.name << ": " << r.message;
  }
  EXPECT_EQ(folder.Read("BASIC.DAT"), script) << row.name;
  EXPECT_FALSE(folder.Exists("BASIC.BAK")) << row.name;
}

INSTANTIATE_TEST_SUITE_P(ReviewTest, ReviewEndInTheMiddle, ::testing::ValuesIn(MiddleRows()),
                         ByRowName());

TEST_F(ReviewTest, AnEndAfterTheReviewLeavesItsResult) {
  // The review is over; the program is interrupted at the next command.
  folder.Write("BASIC.DAT", Lines({"#Old"}));
  // The first two answers take 7 and 9 bytes, 16 together, so the second "basic" is never read.
  // The finished review must not be undone by the interrupt.
  f.Answers({"basic", "Changed", "basic"});
  f.console.stdinBytesBeforeInterrupt = 16;  // "basic" and "Changed", each with CR LF
  RunResult r = f.RunMenu("cc");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(folder.Read("BASIC.DAT"), Lines({"#Changed"}));
  EXPECT_EQ(folder.Read("BASIC.BAK"), Lines({"#Old"}));
}

}  // namespace
