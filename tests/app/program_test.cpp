// The whole program on real files: a rewrite stopped dead at every file
// service it calls still leaves a whole file under the name, the next claim
// of the file sweeps away what the stop left, every way out closes every file, and a
// clean-up that fails is never silent.
#include "app/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fault_console.h"
#include "support/row_names.h"
#include "support/system_call_faults.h"
#include "support/test_support.h"

namespace {

const std::string kCheck = "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;";

std::vector<RewriteCase> Rewrites() {
  std::vector<std::string> script;
  std::vector<std::string> reviewed;
  std::vector<std::string> answers = {"old"};
  for (int i = 0; i < 30; ++i) {
    script.push_back("%LINE " + std::to_string(i));
    reviewed.push_back(i % 3 == 0 ? "%NEW " + std::to_string(i) : script.back());
    answers.push_back(i % 3 == 0 ? "new " + std::to_string(i) : "");
  }
  const DriverChange config = HandshakeForBios();
  return {
      {"C", 'c', answers, "OLD.DAT", "OLD.BAK", Lines(script), Lines(reviewed)},
      {"S", 's', config.answers, "DOOR.CNF", "DOOR.BAK", Lines(config.before), Lines(config.after)},
  };
}

RunResult RunCommand(const RewriteCase& w, int stopAfter = -1) {
  FaultConsole console;
  FaultFiles files(console);
  files.callsBeforeStop = stopAfter;
  Context ctx(console, files);
  for (const std::string& a : w.answers) console.AddInputLine(a);
  console.TypeKeys(std::string(1, w.key) + "q");
  return RunProgram(ctx);
}

// The process is killed at the Nth call of a file service, for every N
// until the command runs to its end: the name holds a whole version each
// time, and the next run sweeps what was left and completes, the version
// it replaced under the backup name.
class CrashConsistency : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(CrashConsistency, AStopAtAnyFileServiceLeavesAWholeVersion) {
  const RewriteCase& w = GetParam();
  bool completed = false;
  int stoppedBefore = 0;
  int stoppedAfter = 0;
  for (int n = 0; !completed && n < 400; ++n) {
    const std::string row = std::string(w.name) + ", stopped at call " + std::to_string(n);
    TempFolder folder;
    folder.Write(w.file, w.before);
    int status = RunInChild([&w, n] { return RunCommand(w, n).status; });
    completed = status == 0;
    ASSERT_TRUE(completed || status == 252) << row << ": status " << status;
    const std::string held = folder.Read(w.file);
    EXPECT_TRUE(held == w.before || held == w.after) << row << ": " << held;
    if (!completed) ++(held == w.before ? stoppedBefore : stoppedAfter);
    RunResult second = RunCommand(w);
    EXPECT_EQ(second.status, 0) << row;
    EXPECT_EQ(folder.Read(w.file), w.after) << row << ": the second run";
    EXPECT_EQ(folder.Read(w.backup), held) << row << ": the version it replaced";
    EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{w.backup, w.file})) << row;
  }
  EXPECT_TRUE(completed) << w.name << " never ran to its end";
  // Stops fell in the dialogue, and after the new version took the name
  // (S makes 7 file-service calls before its commit, C more).
  EXPECT_GE(stoppedBefore, 7) << w.name;
  EXPECT_GT(stoppedAfter, 0) << w.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, CrashConsistency, ::testing::ValuesIn(Rewrites()), ByRowName());

// The new version's lines are gathered and go to the system in one write:
// a return to a write per line (30 for C, 17 for S) fails here.
class OneWrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(OneWrite, TheNewVersionGoesToTheSystemInOneWrite) {
  const RewriteCase& w = GetParam();
  TempFolder folder;
  folder.Write(w.file, w.before);
  const FailingCall<&syscalls::Table::write> writes(0, 0);  // counts, never fails
  EXPECT_EQ(RunCommand(w).status, 0) << w.name;
  EXPECT_EQ(folder.Read(w.file), w.after) << w.name;
  EXPECT_EQ(writes.Calls(), 1) << w.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, OneWrite, ::testing::ValuesIn(Rewrites()), ByRowName());

// The start reads no folder: what a killed run left is taken by the next
// claim of its base, and only that.
TEST(StartUp, TheStartLeavesTheFolderAndTheClaimTakesOnlyWhatAKilledRunLeft) {
  TempFolder folder;
  folder.Write("OLD.DAT", "#Q\r\n");
  folder.Write(".brindset.OLD.new-version", "#unfinished\r\n");
  folder.Write(".brindset.OLD.claim", "");
  folder.Write(".brindset.OLD.DAT", "not a leftover's name");
  folder.Write(".brindset.OLD.DAT.new", "not a name the program makes");
  folder.Write(".HIDDEN.DAT", "an operator's hidden file");
  const std::vector<std::string> before = SortedEntries(folder.Path());
  FaultConsole console;
  FaultFiles files(console);
  Context ctx(console, files);
  console.TypeKeys("q");
  EXPECT_EQ(RunProgram(ctx).status, 0);
  EXPECT_EQ(SortedEntries(folder.Path()), before);
  ASSERT_EQ(files.ClaimFile("OLD.DAT"), dos::kOk);
  ASSERT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()),
            (std::vector<std::string>{".HIDDEN.DAT", ".brindset.OLD.DAT", ".brindset.OLD.DAT.new",
                                      "OLD.DAT"}));
}

// Every way out of a command, and of the program, closes every file it
// opened, claims included.
auto OpenFilesRows() {
  struct Row {
    const char* name;
    std::string keys;
    std::vector<std::string> answers;
    int writesBeforeFailure;
    int stdinBytesBeforeInterrupt;
    int status;
  };
  return std::vector<Row>{
      {"C to its end", "c", {"old", "", ""}, -1, -1, 0},
      {"C interrupted", "c", {"old", "", ""}, -1, 6, 255},
      {"S whose write fails", "s", {"door", "", ""}, 0, -1, 101},
      {"S declined", "s", {"new", "n"}, -1, -1, 0},
      {"I at its end of input", "i", {"old"}, -1, -1, 1},
      {"I interrupted", "i", {"fresh", "", "bulletin"}, -1, 17, 255},
      {"I with a long name", "i", {"abcdefghi"}, -1, -1, 0},
      {"D", "d", {"old"}, -1, -1, 0},
  };
}

using RunProgramFiles = RowTest<decltype(OpenFilesRows())::value_type>;

TEST_P(RunProgramFiles, NoFileIsLeftOpen) {
  TempFolder folder;
  folder.Write("OLD.DAT", "%A\r\n%B\r\n");
  folder.Write("DOOR.CNF", "BIOS\r\n");
  const int before = OpenDescriptors();
  {
    FaultConsole console;
    FaultFiles files(console);
    files.writesBeforeFailure = row.writesBeforeFailure;
    console.stdinBytesBeforeInterrupt = row.stdinBytesBeforeInterrupt;
    Context ctx(console, files);
    for (const std::string& a : row.answers) console.AddInputLine(a);
    console.TypeKeys(row.keys + "q");
    RunResult r{};
    try {
      r = RunProgram(ctx);
    } catch (const ScriptExhausted&) {
      r = {-1, "waited for a key"};
    }
    EXPECT_EQ(r.status, row.status) << row.name << ": " << r.message;
    EXPECT_EQ(OpenDescriptors(), before) << row.name;
  }
  std::vector<std::string> names = SortedEntries(folder.Path());
  EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                           [](const std::string& n) { return n.rfind(".brindset", 0) == 0; }))
      << row.name << ": nothing of the program's own is left";
}

INSTANTIATE_TEST_SUITE_P(RunProgram, RunProgramFiles, ::testing::ValuesIn(OpenFilesRows()),
                         ByRowName());

auto CleanUpRows() {
  struct Row {
    const char* name;
    std::vector<std::string> answers;
    int stdinBytesBeforeInterrupt;
    int status;  // a more specific status stays; 0 becomes 1
  };
  return std::vector<Row>{
      {"an interrupt in the middle of a review", {"old", "", ""}, 6, 255},
      {"a review whose new version cannot be made", {"old"}, -1, 1},
  };
}

using RunProgramCleanUp = RowTest<decltype(CleanUpRows())::value_type>;

TEST_P(RunProgramCleanUp, ACleanUpThatFailsIsNeverSilent) {
  TempFolder folder;
  folder.Write("OLD.DAT", "%A\r\n%B\r\n");
  FaultConsole console;
  FaultFiles files(console);
  files.backupStays = true;
  if (row.stdinBytesBeforeInterrupt < 0) files.failCreateOf = "OLD.DAT";
  console.stdinBytesBeforeInterrupt = row.stdinBytesBeforeInterrupt;
  Context ctx(console, files);
  for (const std::string& a : row.answers) console.AddInputLine(a);
  console.TypeKeys("cq");
  RunResult r = RunProgram(ctx);
  EXPECT_EQ(r.status, row.status) << row.name;
  EXPECT_NE(
      r.errors.find(
          "OLD.DAT and OLD.BAK hold what they held; the backup made by this "
          "run, left beside them under a hidden name, goes with the new version left beside it "
          "at the next rewrite"),
      std::string::npos)
      << row.name << ": " << r.errors;
  EXPECT_EQ(folder.Read("OLD.DAT"), "%A\r\n%B\r\n") << row.name;
}

INSTANTIATE_TEST_SUITE_P(RunProgram, RunProgramCleanUp, ::testing::ValuesIn(CleanUpRows()),
                         ByRowName());

}  // namespace
