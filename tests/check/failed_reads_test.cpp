// A file whose reads fail part way, as on a failing disk: the check says
// so with the system's message, at the line where the reads stopped, and
// judges nothing of the cut file as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_test_support.h"
#include "script/script_command_support.h"
#include "support/test_support.h"

namespace {

// Each row is one cut: the folder gets all of `bytes`, but the reader hands over just `goodBytes`
// of them before its reads fail.
struct CutCase {
  const char* name;
  const char* file;
  std::string bytes;
  std::size_t goodBytes;
  std::string finding;        // the one the cut gives
  std::string neverReported;  // what only a whole file could tell
};

TEST(CheckReads, AReadThatFailsIsAnErrorNotTheEndOfTheFile) {
  const std::vector<CutCase> rows = {
      {"a script cut before its first byte", "T.DAT", Lines({"#Q", kDefaultCheck}), 0,
       "T.DAT:1: error: cannot read: Input/output error", "[empty-script]"},
      {"a script cut after its first line", "T.DAT", Lines({"#Q", kDefaultCheck, "#R"}), 4,
       "T.DAT:2: error: cannot read: Input/output error", "[missing-check]"},
      {"a configuration cut after two lines", "T.CNF", Lines({"INTERRUPT", "BBS", "YES"}), 16,
       "T.CNF:3: error: cannot read: Input/output error", "[config-short]"},
  };
  for (const CutCase& row : rows) {
    TempFolder folder;
    folder.Write(row.file, row.bytes);
    FailingReads files(row.goodBytes);
    const ModeRun run = RunCheckWith(files, {row.file});
    EXPECT_NE(run.out.find(row.finding), std::string::npos) << row.name << "\n" << run.out;
    // A rule about something missing must stay silent here, because the missing part may lie
    // beyond the cut.
    EXPECT_EQ(run.out.find(row.neverReported), std::string::npos) << row.name << "\n" << run.out;
    EXPECT_EQ(run.status, 2) << row.name;

    // Show meets the same failure but reports it differently: the finding goes to standard error,
    // standard output stays empty and the status is 1, where the check gives 2.
    const ModeRun show = RunShowWith(files, row.file);
    EXPECT_EQ(show.out, "") << row.name << ": a cut file is not shown as if whole";
    EXPECT_NE(show.err.find(row.finding), std::string::npos) << row.name << "\n" << show.err;
    EXPECT_EQ(show.status, 1) << row.name;
  }
}

TEST(CheckReads, NamesThatCannotBeFollowedAreFindings) {
  TempFolder folder;
  folder.Write("GOOD.DAT", Lines({"#Q", kDefaultCheck}));
  std::filesystem::create_symlink("NOWHERE.DAT", folder.Path() / "DANGLING.DAT");
  // The two links point at each other, so following either one never reaches a file and the system
  // gives up with its own message.
  std::filesystem::create_symlink("LOOPB.DAT", folder.Path() / "LOOPA.DAT");
  std::filesystem::create_symlink("LOOPA.DAT", folder.Path() / "LOOPB.DAT");
  const ModeRun run = RunCheck({});
  EXPECT_NE(run.out.find("DANGLING.DAT:1: error: cannot be read: it is a link that leads nowhere"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("LOOPA.DAT:1: error: cannot be read: Too many levels of symbolic links"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("LOOPB.DAT:1: error: cannot be read:"), std::string::npos) << run.out;
  EXPECT_EQ(run.status, 2);
  // The lower-case name still finds DANGLING.DAT, and the finding repeats the name as it was
  // typed.
  const ModeRun named = RunCheck({"dangling.dat"});
  EXPECT_EQ(named.out,
            "dangling.dat:1: error: cannot be read: it is a link that leads nowhere "
            "[cannot-read]\nchecked 1 file: 1 error, 0 warnings, 0 notes\n");
  EXPECT_EQ(named.status, 2);
}

}  // namespace
