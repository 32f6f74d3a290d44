// The file-name prompt, the test for a file, the one-generation backup,
// the output file and the error report, on real files in a temporary
// folder.
#include "files/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen_driver.h"
#include "files/text_file.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A rewrite's put-back notes the code of what it could not clear away.
Rewrite::Hooks NotedIn(std::string& left) {
  Rewrite::Hooks hooks;
  hooks.note = [&left](RewriteLeft, DosCode code) { left += std::to_string(code.Value()) + " "; };
  return hooks;
}

const std::string kQuestion = "   Name of script?";
const std::string kTemplate = "       [----------------------------------------]";
const std::string kNoExtension = "   Please do NOT add an extension!";
const std::string kIllegal = "   Illegal filename. Returning to menu.";

// Expected rows carry no trailing blanks, so an empty echo gives the arrow without the blank that
// follows it. The answer of two blanks is expected as Arrow("") for the same reason.
std::string Arrow(const std::string& echo) { return echo.empty() ? "------>" : "------> " + echo; }

// Members are built in the order they are declared, not in the order of the initializer list. The
// console has to stand before files, and both before ctx, because each is handed to the next one's
// constructor.
struct FileFixture {
  FileFixture() : files(console), ctx(console, files) { InitScreenDriver(ctx); }
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files;
  Context ctx;

  // Empty rows below the last text are dropped, while empty rows above it stay, so an expected
  // list may start with "" but must not end with it.
  std::vector<std::string> ScreenLines() const {
    std::vector<std::string> lines = console.Lines();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  // The folder's entries as "name=contents", or "name/" for a folder.
  std::vector<std::string> Contents() const {
    // Names that start with a dot are listed too, so a hidden file left behind by a rewrite would
    // show up as an extra entry.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder.Path())) {
      std::string name = e.path().filename();
      out.push_back(e.is_directory() ? name + "/" : name + "=" + folder.Read(name));
    }
    // A directory iterator promises no order. The expected lists must therefore be written in byte
    // order, as with BASIC.BAK before BASIC.DAT.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// ---- AskFileName ----

TEST(AskFileName, AnswersAndWhatTheyGive) {
  // The two flags vary independently. " BASIC" leaves accepted true and " A.B" leaves it false,
  // yet both set aborted, so NameAccepted alone does not tell whether there is a name to use.
  struct Row {
    const char* name;
    std::vector<std::string> typed;
    const char* extension;
    std::vector<std::string> screen;
    const char* fileName;
    bool accepted;
    bool aborted;
  };
  const std::string q = kQuestion;
  const std::string t = kTemplate;
  // The cut to 12 counts the extension: ABCDEFGHI and .DAT make 13 characters, so the last T is
  // lost. C:\PCB\X.CNF has exactly 12 and stays whole, which shows that drive and folder count
  // towards the same limit.
  const std::vector<Row> rows = {
      {"a name gets its extension",
       {"basic"},
       ".DAT",
       {"", q, t, Arrow("basic")},
       "BASIC.DAT",
       true,
       false},
      {"an empty answer asks again, without a message",
       {"", "basic"},
       ".DAT",
       {"", q, t, Arrow(""), q, t, Arrow("basic")},
       "BASIC.DAT",
       true,
       false},
      {"an extension is refused and asked again",
       {"BASIC.DAT", "x"},
       ".DAT",
       {"", q, t, Arrow("BASIC.DAT"), kNoExtension, q, t, Arrow("x")},
       "X.DAT",
       true,
       false},
      {"a blank first returns to the menu",
       {" BASIC"},
       ".DAT",
       {"", q, t, Arrow(" BASIC"), kIllegal},
       "OLD.DAT",
       true,
       true},
      {"blanks alone return to the menu",
       {"  "},
       ".DAT",
       {"", q, t, Arrow(""), kIllegal},
       "OLD.DAT",
       true,
       true},
      {"a blank and a dot: the extension message, then the menu",
       {" A.B"},
       ".DAT",
       {"", q, t, Arrow(" A.B"), kNoExtension},
       "OLD.DAT",
       false,
       true},
      {"the name is cut to 12",
       {"ABCDEFGHI"},
       ".DAT",
       {"", q, t, Arrow("ABCDEFGHI")},
       "ABCDEFGHI.DA",
       true,
       false},
      {"drive, backslashes and wildcards pass as typed",
       {"c:\\pcb\\x"},
       ".CNF",
       {"", q, t, Arrow("c:\\pcb\\x")},
       "C:\\PCB\\X.CNF",
       true,
       false},
      {"wildcards pass", {"a*"}, ".DAT", {"", q, t, Arrow("a*")}, "A*.DAT", true, false},
  };
  for (const Row& r : rows) {
    FileFixture f;
    ProgramState& s = f.ctx.state;
    // A name from before the call lets the rows that return to the menu show that it is left
    // untouched.
    s.CurrentFileName = "OLD.DAT";
    s.FileExtension = r.extension;
    s.FileNamePrompt = "Name of script?";
    s.AbortToMenu = true;  // cleared at the start
    // The answers are typed ahead, so a refused one is followed at once by the next. The check of
    // KeysLeft at the end then proves that the prompt was repeated just as often as the row says.
    for (const std::string& line : r.typed) f.console.TypeLine(line);
    AskFileName(f.ctx);
    // The empty row that follows the last text is not in this comparison, since ScreenLines drops
    // it. For "basic" there are four rows of text with an empty fifth, which puts the cursor on
    // row 6.
    EXPECT_EQ(f.ScreenLines(), r.screen) << r.name;
    // The screen ends with an empty line; the cursor is on the row below it.
    EXPECT_EQ(f.console.CursorRow(), static_cast<int>(r.screen.size()) + 2) << r.name;
    EXPECT_EQ(f.console.CursorColumn(), 1) << r.name;
    EXPECT_EQ(s.CurrentFileName, r.fileName) << r.name;
    EXPECT_EQ(s.NameAccepted, r.accepted) << r.name;
    EXPECT_EQ(s.AbortToMenu, r.aborted) << r.name;
    // The prompt text serves for one call. It goes back to a single blank whether the name was
    // taken or the menu was chosen.
    EXPECT_EQ(s.FileNamePrompt, " ") << r.name;
    // Time is measured on the virtual console. The return to the menu holds its message for at
    // least five seconds, while a refused extension that is asked again costs no time, as the row
    // with "x" shows.
    if (r.aborted) {
      EXPECT_GE(f.console.ElapsedMs(), 5000) << r.name;
    } else {
      EXPECT_EQ(f.console.ElapsedMs(), 0) << r.name;
    }
    EXPECT_EQ(f.console.KeysLeft(), 0u) << r.name;
  }
}

TEST(AskFileName, TheAnswerIsUpperCasedAndALongPromptIsCut) {
  FileFixture f;
  f.ctx.state.FileExtension = ".DAT";
  // The three blanks in front make 258 characters, so the last three of the prompt are lost at the
  // limit of 255.
  f.ctx.state.FileNamePrompt = std::string(255, 'p');
  f.console.TypeLine("MiXed");
  AskFileName(f.ctx);
  // The upper-casing reaches the stored answer as well as the file name built from it. The echo is
  // another matter: the rows of the test above keep the case that was typed.
  EXPECT_EQ(f.ctx.state.Answer, "MIXED");
  EXPECT_EQ(f.ctx.state.CurrentFileName, "MIXED.DAT");
  // Three blanks and 252 of the prompt's characters, 255 in all, over four rows.
  EXPECT_EQ(f.console.Line(2), "   " + std::string(77, 'p'));
  EXPECT_EQ(f.console.Line(3), std::string(80, 'p'));
  EXPECT_EQ(f.console.Line(4), std::string(80, 'p'));
  // The 252 characters fill 77, 80 and 80 columns and leave 15 for this row. The template then
  // starts on a row of its own.
  EXPECT_EQ(f.console.Line(5), std::string(15, 'p'));
  EXPECT_EQ(f.console.Line(6), kTemplate);
}

// An empty answer normally asks again, so without an exit here the prompt would repeat for ever
// once the input has run out.
TEST(AskFileName, OnceInputHasEndedAnEmptyAnswerEndsTheProgram) {
  struct Row {
    const char* name;
    std::string input;
    int status;
    const char* fileName;
  };
  // In the second row the refused name uses up the input, and it is the repeated question that
  // meets the end. The third row has no CR LF, yet its text is taken as an answer before the end
  // counts.
  const std::vector<Row> rows = {
      {"no input at all", "", 1, "OLD.DAT"},
      {"a refused name, then the end", "BASIC.DAT\r\n", 1, "OLD.DAT"},
      {"a name on the last line still counts", "basic", 0, "BASIC.DAT"},
  };
  for (const Row& r : rows) {
    FileFixture f;
    f.ctx.state.CurrentFileName = "OLD.DAT";
    f.ctx.state.FileExtension = ".DAT";
    f.ctx.state.FileNamePrompt = "Name of script?";
    f.console.RedirectStdin(r.input);
    // A status of 0 stands for a normal return, because it changes only when ProgramExit is
    // caught.
    int status = 0;
    std::string message;
    try {
      AskFileName(f.ctx);
    } catch (const ProgramExit& e) {
      status = e.status;
      // The two texts of the exit are joined, so the check below holds whichever of them names the
      // prompt.
      message = e.message + e.note;
    }
    EXPECT_EQ(status, r.status) << r.name;
    if (r.status != 0) {
      EXPECT_NE(message.find("the file name prompt"), std::string::npos) << r.name;
    }
    EXPECT_EQ(f.ctx.state.CurrentFileName, r.fileName) << r.name;
  }
}

// ---- FileExists ----

TEST(FileExists, OrdinaryFilesOnly) {
  FileFixture f;
  f.folder.Write("basic.dat", "x");
  f.folder.Write(".HIDDEN", "x");
  // The folder has the very name that is asked for, so the answer false comes from its being a
  // folder and not from a difference in case.
  fs::create_directories(f.folder.Path() / "ADIR.DAT");
  fs::create_directories(f.folder.Path() / "sub");
  f.folder.Write("sub/x.cnf", "x");
  // The file's name is exactly 50 characters long. Asking for it with EXTRA behind makes 55, and
  // the search still finds it because the last five are dropped.
  const std::string fifty(50, 'L');
  f.folder.Write(fifty, "x");
  struct Row {
    const char* name;
    std::string dosName;
    bool exists;
  };
  // The stored name is basic.dat, so the pattern B*.DAT also shows that wildcards match without
  // regard to case. SUB\X.CNF has to find sub/x.cnf, with both the separator and the case of the
  // folder translated.
  const std::vector<Row> rows = {
      {"a file, found in any case", "BASIC.DAT", true},
      {"a folder", "ADIR.DAT", false},
      {"a hidden file", ".HIDDEN", false},
      {"a missing file", "NOSUCH.DAT", false},
      {"a pattern", "B*.DAT", true},
      {"a file in a folder", "SUB\\X.CNF", true},
      {"a missing folder", "NOPE\\X.CNF", false},
      {"only the first 50 characters are searched", fifty + "EXTRA", true},
  };
  for (const Row& r : rows) EXPECT_EQ(FileExists(f.ctx, r.dosName), r.exists) << r.name;
}

// ---- the backup ----

TEST(BackupNameOf, TheNameWithoutItsLastExtensionAndBak) {
  struct Row {
    const char* name;
    const char* backup;
  };
  // Only the last dot counts, so A.B.C keeps its B. A name that is nothing but an extension leaves
  // .BAK alone. ABCDEFGHI.BAK has 13 characters, so the limit of 12 for a current file name does
  // not apply to this result.
  const Row rows[] = {{"BASIC.DAT", "BASIC.BAK"},        {"A.B.C", "A.B.BAK"},
                      {"README", "README.BAK"},          {".DAT", ".BAK"},
                      {"ABCDEFGHI.DA", "ABCDEFGHI.BAK"}, {"C:\\PCB\\X.CNF", "C:\\PCB\\X.BAK"}};
  for (const Row& r : rows) EXPECT_EQ(BackupNameOf(r.name), r.backup) << r.name;
}

// The backup waits beside the file under a hidden name: the folder's
// visible entries are as they were until the commit, and the backup name
// reads the file's bytes.
TEST(BackupFile, TheBackupWaitsBesideTheFileAndTakesItsNameInTheCommit) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // contents "/" make a folder
    const char* argument;
    int code;
    std::vector<std::string> committed;  // after a commit of "v2", for code 0
  };
  const std::vector<Row> rows = {
      {"the old backup gives way",
       {{"BASIC.DAT", "new"}, {"BASIC.BAK", "old"}},
       "BASIC.DAT",
       0,
       {"BASIC.BAK=new", "BASIC.DAT=v2"}},
      {"no older backup",
       {{"BASIC.DAT", "new"}},
       "BASIC.DAT",
       0,
       {"BASIC.BAK=new", "BASIC.DAT=v2"}},
      {"files found in another case",
       {{"basic.dat", "new"}, {"basic.bak", "old"}},
       "BASIC.DAT",
       0,
       {"basic.bak=new", "basic.dat=v2"}},
      {"a name without extension", {{"README", "r"}}, "README", 0, {"README.BAK=r", "README=v2"}},
      {"its own backup name is refused", {{"X.BAK", "data"}}, "X.BAK", 5, {}},
      {"its own backup name in small letters", {{"x.bak", "data"}}, "x.bak", 5, {}},
      {"its own backup name in mixed case", {{"X.Bak", "data"}}, "X.Bak", 5, {}},
      {"a name that ends with a separator", {{"X.BAK", "data"}}, "X.BAK\\", 2, {}},
      {"a missing file keeps the old backup", {{"BASIC.BAK", "old"}}, "BASIC.DAT", 2, {}},
      {"an old backup that no commit could replace",
       {{"BASIC.DAT", "new"}, {"BASIC.BAK", "/"}},
       "BASIC.DAT",
       5,
       {}},
  };
  for (const Row& r : rows) {
    FileFixture f;
    for (const auto& [name, contents] : r.files) {
      if (contents == "/") {
        fs::create_directory(f.folder.Path() / name);
      } else {
        f.folder.Write(name, contents);
      }
    }
    const std::vector<std::string> before = f.Contents();
    std::string left;
    Rewrite rewrite = BeginRewrite(f.files, r.argument, NotedIn(left));
    EXPECT_EQ(BackupFile(f.ctx, rewrite, r.argument).Value(), r.code) << r.name;
    std::vector<std::string> visible;
    for (const std::string& e : f.Contents()) {
      if (e[0] != '.') visible.push_back(e);
    }
    EXPECT_EQ(visible, before) << r.name << ": nothing changes before the commit";
    if (r.code == 0) {
      TextFile backup;
      ASSERT_EQ(OpenTextForReading(f.ctx, backup, BackupNameOf(r.argument).View()), dos::kOk)
          << r.name;
      EXPECT_EQ(ReadTextLine(f.ctx, backup, 255), r.files[0].second) << r.name;
      static_cast<void>(CloseText(f.ctx, backup));
      TextFile out;
      ASSERT_EQ(CreateTextReplacement(f.ctx, out, rewrite), dos::kOk) << r.name;
      ASSERT_EQ(f.files.WriteFile(out.handle, "v2"), dos::kOk) << r.name;
      CommitKept kept;
      EXPECT_EQ(CommitText(f.ctx, out, rewrite, kept), dos::kOk) << r.name;
    }
    rewrite.End();
    EXPECT_EQ(left, "") << r.name << ": every clean-up was done";
    EXPECT_EQ(f.Contents(), r.code == 0 ? r.committed : before) << r.name;
    EXPECT_EQ(f.console.Text(), "") << r.name << ": nothing is shown";
  }
}

TEST(MakeBackup, TheFileGetsTheFullBackupNameTheStateTheCutOne) {
  FileFixture f;
  f.folder.Write("ABCDEFGHI.DA", "script");
  f.ctx.state.CurrentFileName = "ABCDEFGHI.DA";
  std::string left;
  Rewrite rewrite = BeginRewrite(f.files, "ABCDEFGHI.DA", NotedIn(left));
  MakeBackup(f.ctx, rewrite);
  TextFile backup;
  ASSERT_EQ(OpenTextForReading(f.ctx, backup, "ABCDEFGHI.BAK"), dos::kOk) << "the full name";
  EXPECT_EQ(ReadTextLine(f.ctx, backup, 255), "script");
  static_cast<void>(CloseText(f.ctx, backup));
  EXPECT_EQ(f.ctx.state.BackupFileName, "ABCDEFGHI.BA");
  EXPECT_EQ(f.ctx.state.LastIoResult, dos::kOk);
  EXPECT_FALSE(f.ctx.state.AbortToMenu);
  EXPECT_EQ(f.console.Text(), "");
  EXPECT_EQ(f.console.ElapsedMs(), 0);
  rewrite.End();
  EXPECT_EQ(left, "") << "every clean-up was done";
  EXPECT_EQ(f.Contents(), std::vector<std::string>{"ABCDEFGHI.DA=script"});
}

TEST(MakeBackup, AFailedBackupIsReportedAndTheFileStays) {
  struct Row {
    const char* name;
    const char* fileName;
    bool oldBackupIsFolder;
    std::vector<std::string> after;
    const char* backupName;
  };
  const std::vector<Row> rows = {
      {"its own backup name", "X.BAK", false, {"X.BAK=data"}, "X.BAK"},
      {"the old backup is a folder",
       "BASIC.DAT",
       true,
       {"BASIC.BAK/", "BASIC.DAT=data"},
       "BASIC.BAK"},
  };
  for (const Row& r : rows) {
    FileFixture f;
    f.folder.Write(r.fileName, "data");
    if (r.oldBackupIsFolder) fs::create_directory(f.folder.Path() / "BASIC.BAK");
    f.ctx.state.CurrentFileName = r.fileName;
    std::string left;
    Rewrite rewrite = BeginRewrite(f.files, r.fileName, NotedIn(left));
    MakeBackup(f.ctx, rewrite);
    EXPECT_EQ(f.ScreenLines(),
              (std::vector<std::string>{"Unable to backup " + std::string(r.fileName) + ".",
                                        "Error Code =  5"}))
        << r.name;
    EXPECT_EQ(f.ctx.state.LastIoResult, dos::kAccessDenied) << r.name;
    EXPECT_TRUE(f.ctx.state.AbortToMenu) << r.name;
    EXPECT_GE(f.console.ElapsedMs(), 5000) << r.name;
    EXPECT_EQ(f.ctx.state.BackupFileName, r.backupName) << r.name << ": set even so";
    rewrite.End();
    EXPECT_EQ(left, "") << r.name << ": every clean-up was done";
    EXPECT_EQ(f.Contents(), r.after) << r.name;
  }
}

// ---- the output file ----

TEST(CreateOutputFile, CreatesOrEmptiesTheFileInItsExistingCase) {
  FileFixture f;
  f.folder.Write("basic.dat", "old");
  f.ctx.state.CurrentFileName = "BASIC.DAT";
  CreateOutputFile(f.ctx);
  EXPECT_EQ(f.ctx.state.LastIoResult, dos::kOk);
  EXPECT_FALSE(f.ctx.state.AbortToMenu);
  ASSERT_EQ(f.ctx.state.OutputFile.mode, TextFile::Mode::Writing);
  WriteTextLine(f.ctx, f.ctx.state.OutputFile, "line");
  static_cast<void>(CloseText(f.ctx, f.ctx.state.OutputFile));
  EXPECT_EQ(f.Contents(), (std::vector<std::string>{"basic.dat=line\r\n"}));
  EXPECT_EQ(f.console.Text(), "");
}

TEST(CreateOutputFile, AFailedCreateIsReported) {
  struct Row {
    const char* name;
    const char* fileName;
    int code;
  };
  const Row rows[] = {{"a folder of that name", "ADIR.DAT", 5},
                      {"a missing folder", "NOPE\\X.DAT", 3}};
  for (const Row& r : rows) {
    FileFixture f;
    fs::create_directory(f.folder.Path() / "ADIR.DAT");
    f.ctx.state.CurrentFileName = r.fileName;
    CreateOutputFile(f.ctx);
    EXPECT_EQ(f.ScreenLines(),
              (std::vector<std::string>{
                  "Unable to open " + std::string(r.fileName) + " Press ENTER to continue.",
                  "Error Code =  " + std::to_string(r.code)}))
        << r.name;
    EXPECT_EQ(f.ctx.state.LastIoResult.Value(), r.code) << r.name;
    EXPECT_TRUE(f.ctx.state.AbortToMenu) << r.name;
    EXPECT_GE(f.console.ElapsedMs(), 5000) << r.name;
    EXPECT_EQ(f.ctx.state.OutputFile.mode, TextFile::Mode::Closed) << r.name;
    EXPECT_EQ(f.Contents(), (std::vector<std::string>{"ADIR.DAT/"})) << r.name;
  }
}

// ---- the error report ----

TEST(ReportError, TwoLinesAPauseAndTheMenu) {
  struct Row {
    std::int16_t code;
    const char* shown;
  };
  for (Row r : {Row{5, "5"}, Row{2, "2"}, Row{0, "0"}, Row{-3, "-3"}, Row{32767, "32767"},
                Row{-32768, "-32768"}}) {
    FileFixture f;
    f.ctx.state.ErrorText = "Something failed.";
    f.ctx.state.LastIoResult = DosCode(r.code);
    f.console.TypeKeys("x");
    ReportError(f.ctx);
    EXPECT_EQ(f.ScreenLines(), (std::vector<std::string>{"Something failed.",
                                                         std::string("Error Code =  ") + r.shown}))
        << r.shown;
    EXPECT_EQ(f.console.CursorRow(), 3) << r.shown;
    EXPECT_EQ(f.console.CursorColumn(), 1) << r.shown;
    EXPECT_GE(f.console.ElapsedMs(), 5000) << r.shown;
    EXPECT_LT(f.console.ElapsedMs(), 6000) << r.shown;
    EXPECT_EQ(f.console.KeysLeft(), 1u) << r.shown << ": no key is read";
    EXPECT_TRUE(f.ctx.state.AbortToMenu) << r.shown;
    EXPECT_EQ(f.ctx.state.ErrorText, " ") << r.shown;
  }
}

}  // namespace
