// The rewrite's failure paths through the real program on a
// pseudo-terminal, its system calls made fail by a preloaded library (one
// call of C or of S failing with the errors each call really gives, a
// file system without links, no working lock, a kill between the commit's
// two renames) or its backup changed during the dialogue. Each looks at
// every entry of the folder afterwards: every version stays under a
// visible name.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pty_dialogue.h"
#include "pty_session.h"
#include "support/child_harness.h"

namespace {

namespace fs = std::filesystem;

const std::string kOlder = "an older backup\r\n";
const std::string kConfig =
    "BIOS\r\nHARBOUR LIGHTS\r\nNO\r\nNO\r\nYES\r\nWEL\r\nCLO\r\nLOG\r\nSTART.DAT\r\n20\r\n"
    "10\r\n60\r\n500\r\n0102\r\n30\r\n5\r\nReady?\r\n";
const std::string kOldConfig = kConfig + "EXTRA\r\n";  // a rewrite drops the 18th line

// A command that rewrites a file, ENTER at every prompt.
struct Command {
  const char* name;
  char key;
  const char* file;
  const char* base;
  std::string before;
  std::string after;
  std::vector<std::string> answers;
};

Command Review() {
  std::vector<std::string> answers(1 + kTalePrompts, "");
  answers[0] = "tale";
  return {"C", 'c', "TALE.DAT", "TALE", kTale, kTaleReviewed, answers};
}

Command ConfigSetup() {
  std::vector<std::string> answers(1 + 17, "");
  answers[0] = "door";
  return {"S", 's', "DOOR.CNF", "DOOR", kOldConfig, kConfig, answers};
}

std::vector<Command> Commands() { return {Review(), ConfigSetup()}; }

using CommandMaker = Command (*)();
const CommandMaker kCommands[] = {&Review, &ConfigSetup};

// A row of a table run for each command, named by both.
template <typename Row>
using ForEachCommand = ::testing::TestWithParam<std::tuple<CommandMaker, Row>>;

template <typename Row>
std::string RowName(const ::testing::TestParamInfo<std::tuple<CommandMaker, Row>>& info) {
  return std::string(std::get<0>(info.param)().name) + "_" + std::get<1>(info.param).id;
}

// The program with the failures `fail` (see preload/fail_calls.cpp).
PtyOptions Failing(const ScratchFolder& folder, const std::string& fail) {
  PtyOptions options = InFolder(folder);
  if (fail.empty()) return options;
  options.env = FailingCallsEnv(BRINDSET_FAIL_CALLS, fail);
  return options;
}

struct Outcome {
  int status = -9;
  std::string output;
  Files files;
};

// One run of the command to its end (the menu again, then Q, or the end
// of the program); `during` acts at the dialogue's second prompt.
Outcome RunCommand(const ScratchFolder& folder, const Command& c, const std::string& fail,
                   const std::function<void()>& during = {}) {
  Outcome o;
  PtySession s(Failing(folder, fail));
  if (!WaitForMenu(s)) return o;
  s.Send(std::string(1, c.key));
  if (!WaitForPrompt(s, kArrow)) return o;
  s.Send(std::string(c.answers[0]) + "\r");
  if (!WaitForPrompt(s, kArrow, {}, s.Output().size())) return o;
  if (during) during();
  const std::size_t mark = s.Output().size();
  for (std::size_t i = 1; i < c.answers.size(); ++i) s.Send(c.answers[i] + "\r");
  bool ended = false;
  s.WaitUntil([&] {
    ended = s.WaitForExit(0) != -1;
    return ended || s.Output().find(kMenuPrompt, mark) != std::string::npos;
  });
  if (!ended && WaitForMenu(s, mark)) s.Send("q");
  o.status = s.WaitForExit();
  o.output = s.Output();
  o.files = FilesIn(folder);
  return o;
}

// The command's file and an older backup in a fresh folder, the command
// run there with the failures `fail`.
Outcome RunFresh(const Command& c, const std::string& fail) {
  ScratchFolder folder;
  folder.Write(c.file, c.before);
  folder.Write(std::string(c.base) + ".BAK", kOlder);
  return RunCommand(folder, c, fail);
}

bool Has(const Outcome& o, const std::string& text) {
  return o.output.find(text) != std::string::npos;
}

std::string Name(const Command& c, const char* what) { return std::string(c.name) + ", " + what; }

// ---- the backup's rename fails once the new version has the name ----

struct Failure {
  const char* id;
  const char* errnoName;
  int code;  // the DOS code shown
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.id; }

const Failure kBackupFailures[] = {{"EIO", "EIO", 31},
                                   {"EXDEV", "EXDEV", 17},
                                   {"EPERM", "EPERM", 5},
                                   {"ENOSPC", "ENOSPC", 5},
                                   {"EBUSY", "EBUSY", 32}};

class FailingBackup : public ForEachCommand<Failure> {};

TEST_P(FailingBackup, ThePreviousVersionIsKeptAsNameOldAndSaidWhere) {
  const Command c = std::get<0>(GetParam())();
  const Failure& f = std::get<1>(GetParam());
  const std::string row = Name(c, f.id);
  Outcome o = RunFresh(c, std::string("renameat:2:") + f.errnoName);
  EXPECT_EQ(o.status, 1) << row << "\n" << o.output;
  const std::string old = std::string(c.base) + ".OLD";
  EXPECT_EQ(o.files,
            (Files{{c.file, c.after}, {std::string(c.base) + ".BAK", kOlder}, {old, c.before}}))
      << row << "\n"
      << Listing(o.files);
  EXPECT_TRUE(Has(o, "The previous version is kept as ")) << row;
  EXPECT_TRUE(Has(o, "Unable to backup " + std::string(c.file) + ".")) << row;
  EXPECT_TRUE(Has(o, "Error Code =  " + std::to_string(f.code))) << row;
  EXPECT_TRUE(Has(o, "brindset: " + std::string(c.file) + " holds its new version; ")) << row;
}

INSTANTIATE_TEST_SUITE_P(Rows, FailingBackup,
                         ::testing::Combine(::testing::ValuesIn(kCommands),
                                            ::testing::ValuesIn(kBackupFailures)),
                         RowName<Failure>);

// ---- the commit fails ----

struct CommitFault {
  const char* id;
  const char* fail;
};

void PrintTo(const CommitFault& f, std::ostream* os) { *os << f.id; }

const CommitFault kCommitFaults[] = {
    {"RenameEIO", "renameat:1:EIO"},
    {"RenameEXDEV", "renameat:1:EXDEV"},
    {"FlushEIO", "fsync:1:EIO"},
    // Without links the backup is a copy, and the answers are kept by a
    // rename that never replaces a name.
    {"NoLinksRenameEIO", "linkat:1+:EPERM,renameat:1:EIO"},
};

class FailingCommit : public ForEachCommand<CommitFault> {};

TEST_P(FailingCommit, TheAnswersAreKeptAsNameNew) {
  const Command c = std::get<0>(GetParam())();
  const CommitFault& r = std::get<1>(GetParam());
  const std::string row = Name(c, r.id);
  Outcome o = RunFresh(c, r.fail);
  EXPECT_EQ(o.status, 101) << row << "\n" << o.output;
  EXPECT_TRUE(Has(o, "Runtime error 101 at CommitRewrite.")) << row;
  EXPECT_TRUE(Has(o, "The new version is kept as ")) << row;
  EXPECT_EQ(o.files, (Files{{c.file, c.before},
                            {std::string(c.base) + ".BAK", kOlder},
                            {std::string(c.base) + ".NEW", c.after}}))
      << row << "\n"
      << Listing(o.files);
}

INSTANTIATE_TEST_SUITE_P(Rows, FailingCommit,
                         ::testing::Combine(::testing::ValuesIn(kCommands),
                                            ::testing::ValuesIn(kCommitFaults)),
                         RowName<CommitFault>);

// Where links are impossible the whole rewrite still works, by copies.
TEST(NoLinks, ARewriteKeepsItsBackupByACopy) {
  for (const Command& c : Commands()) {
    Outcome o = RunFresh(c, "linkat:1+:EPERM");
    EXPECT_EQ(o.status, 0) << c.name << "\n" << o.output;
    EXPECT_EQ(o.files, (Files{{c.file, c.after}, {std::string(c.base) + ".BAK", c.before}}))
        << c.name << "\n"
        << Listing(o.files);
  }
}

// ---- a kill between the commit's two renames ----

// The next command on the name, ended at its second prompt by Ctrl-C: it
// claims the name and puts back what it began. Its status.
int ClaimAndPutBack(const ScratchFolder& folder, const Command& c) {
  PtySession s(InFolder(folder));
  if (!WaitForMenu(s)) return -1;
  s.Send(std::string(1, c.key));
  if (!WaitForPrompt(s, kArrow)) return -2;
  s.Send(std::string(c.answers[0]) + "\r");
  if (!WaitForPrompt(s, kArrow, {}, s.Output().size())) return -3;
  s.Send(pty_keys::kCtrlC);
  return s.WaitForExit();
}

// The start reads no folder; the next claim of the name puts the
// previous version in place before anything else.
TEST(KilledInTheCommit, TheNextClaimOfTheNamePutsThePreviousVersionInPlace) {
  for (const Command& c : Commands()) {
    ScratchFolder folder;
    folder.Write(c.file, c.before);
    folder.Write(std::string(c.base) + ".BAK", kOlder);
    Outcome o = RunCommand(folder, c, "renameat:2:kill");
    EXPECT_EQ(o.status, 128 + SIGKILL) << c.name;
    EXPECT_EQ(o.files[c.file], c.after) << c.name << ": the new version had the name";
    EXPECT_EQ(o.files[std::string(c.base) + ".BAK"], kOlder) << c.name;
    const std::string hidden = std::string(".brindset.") + c.base + ".backup";
    EXPECT_EQ(o.files[hidden], c.before) << c.name << ": the previous version's only name";
    PtySession next(InFolder(folder));
    ASSERT_TRUE(WaitForMenu(next)) << c.name;
    next.Send("q");
    EXPECT_EQ(next.WaitForExit(), 0) << c.name;
    EXPECT_EQ(FilesIn(folder), o.files) << c.name << ": the start changed nothing";
    EXPECT_EQ(ClaimAndPutBack(folder, c), 255) << c.name;
    EXPECT_EQ(FilesIn(folder), (Files{{c.file, c.after}, {std::string(c.base) + ".BAK", c.before}}))
        << c.name << "\n"
        << Listing(FilesIn(folder));
  }
}

// ---- the backup changed during the dialogue ----

struct BackupChange {
  const char* id;
  std::function<bool(const fs::path&)> change;  // false: cannot be done here
  bool folder;                                  // then a folder at the backup's name
  int code;
};

void PrintTo(const BackupChange& c, std::ostream* os) { *os << c.id; }

const BackupChange kBackupChanges[] = {
    {"ReplacedByAFolder",
     [](const fs::path& bak) {
       fs::remove(bak);
       return fs::create_directory(bak);
     },
     true, 5},
    {"MadeImmutable", [](const fs::path& bak) { return SetImmutable(bak, true); }, false, 5},
};

class BackupChangedInTheDialogue : public ForEachCommand<BackupChange> {};

TEST_P(BackupChangedInTheDialogue, ThePreviousVersionIsKeptAsNameOld) {
  const Command c = std::get<0>(GetParam())();
  const BackupChange& r = std::get<1>(GetParam());
  const std::string row = Name(c, r.id);
  ScratchFolder folder;
  folder.Write(c.file, c.before);
  folder.Write(std::string(c.base) + ".BAK", kOlder);
  const fs::path bak = fs::path(folder.Path()) / (std::string(c.base) + ".BAK");
  bool changed = false;
  Outcome o = RunCommand(folder, c, "", [&] { changed = r.change(bak); });
  SetImmutable(bak, false);
  if (!changed) GTEST_SKIP() << "no such attribute here";
  EXPECT_EQ(o.status, 1) << row << "\n" << o.output;
  EXPECT_TRUE(Has(o, "Error Code =  " + std::to_string(r.code))) << row;
  Files expected = {{c.file, c.after}, {std::string(c.base) + ".OLD", c.before}};
  if (r.folder) {
    o.files.erase(std::string(c.base) + ".BAK");
    EXPECT_TRUE(fs::is_directory(bak)) << row;
  } else {
    expected[std::string(c.base) + ".BAK"] = kOlder;
  }
  EXPECT_EQ(o.files, expected) << row << "\n" << Listing(o.files);
}

INSTANTIATE_TEST_SUITE_P(Rows, BackupChangedInTheDialogue,
                         ::testing::Combine(::testing::ValuesIn(kCommands),
                                            ::testing::ValuesIn(kBackupChanges)),
                         RowName<BackupChange>);

// ---- no working lock ----

// Where the folder gives no working lock, a second program is refused
// with 33 and removes nothing of the first one's, which completes.
TEST(NoWorkingLock, TheSecondProgramIsRefusedAndTheFirstCompletes) {
  ScratchFolder folder;
  folder.Write("TALE.DAT", kTale);
  PtySession first(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(first));
  ASSERT_TRUE(Type(first, IntoTheReview()));
  const Files during = FilesIn(folder);
  ASSERT_EQ(during.size(), 4u) << "the script, its claim and its two hidden files";
  {
    PtySession second(Failing(folder, "flock:1+:ENOLCK"));
    ASSERT_TRUE(WaitForMenu(second));
    const std::size_t mark = second.Output().size();
    second.Send("c");
    ASSERT_TRUE(WaitForPrompt(second, kArrow, {}, mark));
    second.Send("tale\r");
    ASSERT_TRUE(second.WaitForText("Error Code =  33"));
    EXPECT_TRUE(second.Output().find("Unable to backup TALE.DAT.") != std::string::npos);
    ASSERT_TRUE(WaitForMenu(second, second.Output().size()));
    second.Send("q");
    EXPECT_EQ(second.WaitForExit(), 0);
  }
  EXPECT_EQ(FilesIn(folder), during) << "nothing of the first one's removed";
  for (int i = 0; i < kTalePrompts - 2; ++i) first.Send("\r");
  ASSERT_TRUE(WaitForMenu(first, first.Output().size()));
  first.Send("q");
  EXPECT_EQ(first.WaitForExit(), 0);
  EXPECT_EQ(FilesIn(folder), (Files{{"TALE.DAT", kTaleReviewed}, {"TALE.BAK", kTale}}));
}

}  // namespace
