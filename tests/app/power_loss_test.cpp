// A power loss after every call of a rewrite (every file service, and
// every system call of the services that changes the disk): after each,
// the disk holds a whole version under the name (the new one once the
// commit has returned, with the previous one under the backup name), and a
// second run completes. Removing any one of the flushes (of the new
// version, of the folder after the renames, of the backup's folder where
// that is another, of a copied backup) makes a row fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/power_loss_files.h"
#include "support/test_support.h"

namespace {

std::vector<RewriteCase> Rewrites() {
  const DriverChange config = HandshakeForBios();
  return {
      {"C",
       'c',
       {"old", "new one", "", "new three"},
       "OLD.DAT",
       "OLD.BAK",
       Lines({"%ONE", "%TWO", "%THREE"}),
       Lines({"%NEW ONE", "%TWO", "%NEW THREE"}),
       Lines({"%OLDER"})},
      {"S", 's', config.answers, "DOOR.CNF", "DOOR.BAK", Lines(config.before), Lines(config.after),
       Lines({"OLDER"})},
  };
}

struct Outcome {
  int calls = 0;
  bool lost = false;
  bool committed = false;
  int status = 0;
};

// One run of the command, the power going after `lossAt` calls (-1: never);
// the folder is then what the disk held.
Outcome RunOnce(const RewriteCase& w, bool noHardLinks, int lossAt) {
  VirtualConsole console;
  Outcome o;
  {
    PowerLossFiles files(console);
    files.noHardLinks = noHardLinks;
    files.callsBeforeLoss = lossAt;
    Context ctx(console, files);
    for (const std::string& a : w.answers) console.AddInputLine(a);
    console.TypeKeys(std::string(1, w.key) + "q");
    try {
      o.status = RunProgram(ctx).status;
    } catch (const PowerLost&) {
    }
    o.calls = files.Calls();
    o.lost = files.Lost();
    o.committed = files.Committed();
    if (o.lost) {
      static_cast<void>(
          ctx.rewrites.ReleaseFile(w.file));  // the process is gone; what it held goes
      files.RestoreDisk();
    }
  }
  return o;
}

// The file and its older backup; with `elsewhere`, the backup's name is a
// link into the folder SUB, where the backup itself lies.
void Prepare(const TempFolder& folder, const RewriteCase& w, bool elsewhere) {
  folder.Write(w.file, w.before);
  if (elsewhere) {
    std::filesystem::create_directory(folder.Path() / "SUB");
    std::filesystem::create_symlink(std::string("SUB/") + w.backup, folder.Path() / w.backup);
  }
  folder.Write(w.backup, w.older);
}

// How the backup is made and where it lies.
enum class Way { Linked, CopiedBackup, BackupInAnotherFolder };

struct PowerLossRow {
  std::size_t rewrite;  // into Rewrites()
  Way way;
};

std::string RowNameOf(const testing::TestParamInfo<PowerLossRow>& info) {
  const Way way = info.param.way;
  const char* const shown = way == Way::Linked         ? "Linked"
                            : way == Way::CopiedBackup ? "CopiedBackup"
                                                       : "BackupInAnotherFolder";
  return std::string(Rewrites()[info.param.rewrite].name) + "_" + shown;
}

class PowerLoss : public testing::TestWithParam<PowerLossRow> {};

// Every call of the rewrite is one step of the row: a step whose power
// loss breaks the promise is named, and the steps after it still run.
TEST_P(PowerLoss, AfterEveryCallTheNameHoldsAWholeVersionAndASecondRunCompletes) {
  const RewriteCase w = Rewrites()[GetParam().rewrite];
  const bool noHardLinks = GetParam().way == Way::CopiedBackup;
  const bool elsewhere = GetParam().way == Way::BackupInAnotherFolder;
  std::vector<std::string> entries = {w.backup, w.file};
  if (elsewhere) entries.push_back("SUB");
  int total = 0;
  {
    TempFolder folder;
    Prepare(folder, w, elsewhere);
    Outcome whole = RunOnce(w, noHardLinks, -1);
    ASSERT_EQ(whole.status, 0);
    total = whole.calls;
  }
  for (int at = 1; at <= total; ++at) {
    const std::string row = "power lost after call " + std::to_string(at);
    TempFolder folder;
    Prepare(folder, w, elsewhere);
    Outcome o = RunOnce(w, noHardLinks, at);
    if (!o.lost) {
      ADD_FAILURE() << row << ": the power never went";
      continue;
    }
    const std::string held = folder.Read(w.file);
    const std::string backup = folder.Read(w.backup);
    if (o.committed) {
      EXPECT_EQ(held, w.after) << row << ": a completed commit is on the disk";
      EXPECT_EQ(backup, w.before) << row << ": with the previous version as the backup";
    } else {
      EXPECT_TRUE(held == w.before || held == w.after) << row << ": " << held;
      EXPECT_TRUE(backup == w.older || backup == w.before) << row << ": " << backup;
    }
    Outcome second = RunOnce(w, noHardLinks, -1);
    EXPECT_EQ(second.status, 0) << row << ": the second run";
    EXPECT_EQ(folder.Read(w.file), w.after) << row << ": the second run";
    EXPECT_EQ(folder.Read(w.backup), held) << row << ": the version it replaced";
    EXPECT_EQ(SortedEntries(folder.Path()), entries) << row;
  }
  EXPECT_GT(total, 10);
}

INSTANTIATE_TEST_SUITE_P(EveryRewrite, PowerLoss,
                         testing::Values(PowerLossRow{0, Way::Linked},
                                         PowerLossRow{0, Way::CopiedBackup},
                                         PowerLossRow{0, Way::BackupInAnotherFolder},
                                         PowerLossRow{1, Way::Linked},
                                         PowerLossRow{1, Way::CopiedBackup},
                                         PowerLossRow{1, Way::BackupInAnotherFolder}),
                         RowNameOf);

}  // namespace
