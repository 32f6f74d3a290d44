// The rewrite as one scoped object: however its scope is left before the
// commit, the folder is as it was (the file and its older backup byte for
// byte, nothing hidden left); after the commit the file holds the new
// version and the backup the previous one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/rewrite.h"
#include "support/console_files.h"
#include "support/test_support.h"

namespace {

struct Ended {};  // stands for any halting error that leaves a command

// What a rewrite told its command: how often it closed the command's
// files, and the codes of what it could not clear away.
struct Told {
  int closed = 0;
  std::string left;
  Rewrite::Hooks Hooks() {
    Rewrite::Hooks hooks;
    hooks.closeFiles = [this] { ++closed; };
    hooks.note = [this](RewriteLeft, DosCode code) { left += std::to_string(code.Value()) + " "; };
    return hooks;
  }
};

enum class Way { ScopeLeft, Halted, EndedEarly, Moved, Committed };

// A backup and a new version of OLD.DAT, "v2" written, then the rewrite
// ends the chosen way.
void RewriteAndEnd(LinuxFiles& files, Told& told, Way way) {
  Rewrite rewrite = BeginRewrite(files, "OLD.DAT", told.Hooks());
  ASSERT_EQ(rewrite.ClaimCode(), dos::kOk);
  ASSERT_EQ(rewrite.PrepareBackup("OLD.BAK"), dos::kOk);
  int handle = -1;
  ASSERT_EQ(rewrite.CreateNewVersion(handle), dos::kOk);
  ASSERT_EQ(files.WriteFile(handle, "v2"), dos::kOk);
  CommitKept kept;
  switch (way) {
    case Way::ScopeLeft: ASSERT_EQ(files.CloseFile(handle), dos::kOk); return;
    case Way::Halted: ASSERT_EQ(files.CloseFile(handle), dos::kOk); throw Ended{};
    case Way::EndedEarly:
      ASSERT_EQ(files.CloseFile(handle), dos::kOk);
      rewrite.End();
      rewrite.End();  // nothing happens a second time
      return;
    case Way::Moved: {
      ASSERT_EQ(files.CloseFile(handle), dos::kOk);
      Rewrite taken = std::move(rewrite);
      EXPECT_FALSE(rewrite.Holds()) << "what was moved from holds nothing";  // NOLINT
      return;
    }
    case Way::Committed:
      EXPECT_EQ(rewrite.Commit(handle, kept), dos::kOk);
      EXPECT_FALSE(rewrite.Holds()) << "the claim goes with the commit";
      return;
  }
}

TEST(RewriteObject, PutsEverythingBackUnlessItsCommitSucceeded) {
  struct Row {
    const char* name;
    Way way;
    std::vector<std::string> after;
    int closed;  // times the command's files were closed
  };
  const std::vector<std::string> before = {"OLD.BAK=v0", "OLD.DAT=v1"};
  const std::vector<Row> rows = {
      {"its scope is left", Way::ScopeLeft, before, 1},
      {"a halting error leaves its scope", Way::Halted, before, 1},
      {"it is ended before its scope is left", Way::EndedEarly, before, 1},
      {"it was moved and the new owner's scope is left", Way::Moved, before, 1},
      {"committed", Way::Committed, {"OLD.BAK=v1", "OLD.DAT=v2"}, 0},
  };
  for (const Row& r : rows) {
    TempFolder folder;
    folder.Write("OLD.DAT", "v1");
    folder.Write("OLD.BAK", "v0");
    VirtualConsole console;
    ConsoleFiles files(console);
    Told told;
    try {
      RewriteAndEnd(files, told, r.way);
    } catch (const Ended&) {
      EXPECT_EQ(r.way, Way::Halted) << r.name;
    }
    std::vector<std::string> contents;
    for (const std::string& e : SortedEntries(folder.Path())) {
      contents.push_back(e + "=" + folder.Read(e));
    }
    EXPECT_EQ(contents, r.after) << r.name << ": nothing hidden is left";
    EXPECT_EQ(told.closed, r.closed) << r.name;
    EXPECT_EQ(told.left, "") << r.name << ": every clean-up was done";
  }
}

// A claim that is refused gives a rewrite that holds nothing: it makes
// nothing, and its end touches nothing and tells nothing.
TEST(RewriteObject, ARefusedClaimHoldsNothing) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder.Path() / "PIPE.DAT").c_str(), 0600), 0);
  folder.Write("PIPE.BAK", "kept");
  VirtualConsole console;
  ConsoleFiles files(console);
  Told told;
  {
    Rewrite rewrite = BeginRewrite(files, "PIPE.DAT", told.Hooks());
    EXPECT_EQ(rewrite.ClaimCode(), dos::kAccessDenied);
    EXPECT_FALSE(rewrite.Holds());
    EXPECT_EQ(rewrite.PrepareBackup("PIPE.BAK"), dos::kAccessDenied);
    int handle = 0;
    EXPECT_EQ(rewrite.CreateNewVersion(handle), dos::kAccessDenied);
    EXPECT_EQ(handle, -1);
  }
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"PIPE.BAK", "PIPE.DAT"}));
  EXPECT_EQ(folder.Read("PIPE.BAK"), "kept");
  EXPECT_EQ(told.closed, 0);
  EXPECT_EQ(told.left, "");
}

}  // namespace
