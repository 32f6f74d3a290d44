// Every way out of a rewrite on real files, the real system calls made
// but one, which the test makes fail (or ends the process at): whatever
// fails, the older backup, the previous version and the new one each stay
// under a visible name, or under a hidden one that the next claim of its
// base puts in place. Also what the sweep must never touch, what the new version takes
// from the old file, and a claim that no lock can prove.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos_files/file_claim.h"
#include "platform/dos_files/system_result.h"
#include "support/child_harness.h"
#include "support/claim_holder.h"
#include "support/console_files.h"
#include "support/system_call_faults.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

using Entries = std::map<std::string, std::string>;

constexpr uid_t kNobody = 65534;

// Every entry of a folder: a file's bytes, or what kind of thing it is.
Entries EntriesOf(const fs::path& folder) {
  Entries entries;
  for (const auto& e : fs::directory_iterator(folder)) {
    struct stat st {};
    if (lstat(e.path().c_str(), &st) != 0) continue;
    std::string& what = entries[e.path().filename().string()];
    if (S_ISREG(st.st_mode)) {
      what = ReadBytes(e.path());
    } else if (S_ISLNK(st.st_mode)) {
      what = "-> " + fs::read_symlink(e.path()).string();
    } else {
      what = S_ISDIR(st.st_mode) ? "<folder>" : "<special>";
    }
  }
  return entries;
}

// The program's hidden entries of a folder.
std::vector<std::string> HiddenOf(const fs::path& folder) {
  std::vector<std::string> hidden;
  for (const auto& [name, bytes] : EntriesOf(folder)) {
    if (name.rfind(".brindset.", 0) == 0) hidden.push_back(name);
  }
  return hidden;
}

struct RewriteFailures : ::testing::Test {
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files{console};

  void SetUp() override {
    folder.Write("OLD.DAT", "v1");
    folder.Write("OLD.BAK", "v0");
  }
  // One rewrite of OLD.DAT to "v2" with its backup OLD.BAK, up to its
  // commit's result; the claim is given up after.
  int Rewrite(CommitKept& kept, LinuxFiles& with) {
    if (with.PrepareBackup("OLD.DAT", "OLD.BAK") != dos::kOk) return -1;
    int handle = -1;
    if (with.CreateReplacement("OLD.DAT", handle) != dos::kOk) return -2;
    if (with.WriteFile(handle, "v2") != dos::kOk) return -3;
    int code = with.CommitReplacement(handle, kept).Value();
    if (with.ReleaseFile("OLD.DAT") != dos::kOk) return -4;
    return code;
  }
  int Rewrite(CommitKept& kept) { return Rewrite(kept, files); }
  std::string At(const std::string& entry) const { return (folder.Path() / entry).string(); }
};

// ---- the backup's rename fails once the new version has the name ----

struct BackupFault {
  const char* name;
  int err;
};

void PrintTo(const BackupFault& f, std::ostream* os) { *os << f.name; }

class BackupRenameFails : public RewriteFailures,
                          public ::testing::WithParamInterface<BackupFault> {};

TEST_P(BackupRenameFails, ThePreviousVersionIsKeptAsNameOld) {
  CommitKept kept;
  {
    FailingCall<&syscalls::Table::renameat> second(2, GetParam().err);
    ASSERT_EQ(Rewrite(kept), 0) << "the new version has the name";
  }
  EXPECT_EQ(kept.backupCode, DosCodeFromErrno(GetParam().err));
  EXPECT_EQ(kept.previous, At("OLD.OLD"));
  EXPECT_FALSE(kept.previousHidden);
  EXPECT_EQ(EntriesOf(folder.Path()),
            (Entries{{"OLD.DAT", "v2"}, {"OLD.BAK", "v0"}, {"OLD.OLD", "v1"}}));
}

INSTANTIATE_TEST_SUITE_P(Errors, BackupRenameFails,
                         ::testing::Values(BackupFault{"EIO", EIO}, BackupFault{"EXDEV", EXDEV},
                                           BackupFault{"EPERM", EPERM},
                                           BackupFault{"ENOSPC", ENOSPC},
                                           BackupFault{"EBUSY", EBUSY},
                                           BackupFault{"EISDIR", EISDIR}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewriteFailures, AKeptPreviousVersionPassesOverTakenNames) {
  folder.Write("OLD.OLD", "the operator's");
  folder.Write("OLD.O01", "the operator's too");
  CommitKept kept;
  {
    FailingCall<&syscalls::Table::renameat> second(2, EIO);
    ASSERT_EQ(Rewrite(kept), 0);
  }
  EXPECT_EQ(kept.previous, At("OLD.O02"));
  EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", "v2"},
                                               {"OLD.BAK", "v0"},
                                               {"OLD.OLD", "the operator's"},
                                               {"OLD.O01", "the operator's too"},
                                               {"OLD.O02", "v1"}}));
}

// No visible name could be had either: the previous version keeps its
// hidden name, the release leaves it with the claim's name, and the next
// claim of the base puts it in place.
TEST_F(RewriteFailures, APreviousVersionLeftHiddenIsPutInPlaceAtTheNextClaim) {
  CommitKept kept;
  {
    FailingCall<&syscalls::Table::renameat> second(2, EIO);
    FailingCall<&syscalls::Table::renameNoReplace> visible(1, EIO, -1);
    ASSERT_EQ(Rewrite(kept), 0);
  }
  EXPECT_TRUE(kept.previousHidden);
  EXPECT_EQ(HiddenOf(folder.Path()),
            (std::vector<std::string>{".brindset.OLD.backup", ".brindset.OLD.claim"}));
  EXPECT_EQ(kept.previous, At(".brindset.OLD.backup"));
  EXPECT_EQ(folder.Read(".brindset.OLD.backup"), "v1") << "the release left it";
  VirtualConsole next;
  ConsoleFiles nextRun(next);
  ASSERT_EQ(nextRun.ClaimFile("OLD.DAT"), dos::kOk);
  ASSERT_EQ(nextRun.ReleaseFile("OLD.DAT"), dos::kOk);
  EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", "v2"}, {"OLD.BAK", "v1"}}));
}

// ---- a kill between the commit's two renames ----

struct KillRow {
  const char* name;
  bool noLinks;         // every backup is a copy
  const char* claimed;  // what the next run claims: a name of the same base
  const char* older;    // at the backup's name: a file, or nothing
};

void PrintTo(const KillRow& r, std::ostream* os) { *os << r.name; }

class KilledBetweenTheRenames : public RewriteFailures,
                                public ::testing::WithParamInterface<KillRow> {};

TEST_P(KilledBetweenTheRenames, TheNextRunRollsTheBackupForward) {
  const KillRow& row = GetParam();
  if (row.older == nullptr) fs::remove(folder.Path() / "OLD.BAK");
  const int status = RunInChild([&row] {
    VirtualConsole c;
    ConsoleFiles f(c);
    FailingCall<&syscalls::Table::linkat> links(row.noLinks ? 1 : 0, EPERM, -1);
    FailingCall<&syscalls::Table::renameat> renames(0, 0);
    renames.Before([](int n) {
      if (n == 2) _exit(9);  // killed before the backup's rename
    });
    if (f.PrepareBackup("OLD.DAT", "OLD.BAK") != dos::kOk) return 1;
    int handle = -1;
    if (f.CreateReplacement("OLD.DAT", handle) != dos::kOk || f.WriteFile(handle, "v2") != dos::kOk)
      return 2;
    CommitKept kept;
    static_cast<void>(f.CommitReplacement(handle, kept));
    return 3;
  });
  ASSERT_EQ(status, 9);
  Entries left = EntriesOf(folder.Path());
  EXPECT_EQ(left["OLD.DAT"], "v2") << "the new version had the name";
  const std::vector<std::string> hidden = HiddenOf(folder.Path());
  ASSERT_EQ(hidden.size(), 2u) << "the claim and the previous version's only name";
  ASSERT_EQ(files.ClaimFile(row.claimed), dos::kOk);
  ASSERT_EQ(files.ReleaseFile(row.claimed), dos::kOk);
  EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", "v2"}, {"OLD.BAK", "v1"}}));
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledBetweenTheRenames,
                         ::testing::Values(KillRow{"Linked", false, "OLD.DAT", "v0"},
                                           KillRow{"Copied", true, "OLD.DAT", "v0"},
                                           KillRow{"ClaimedInSmallLetters", false, "old.dat", "v0"},
                                           KillRow{"ClaimedForTheConfiguration", false, "OLD.CNF",
                                                   "v0"},
                                           KillRow{"NoOlderBackup", false, "OLD.DAT", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Root rewrites another user's file: the linked backup is that user's
// file, which the next claim neither removes nor puts over a name; as the
// only name of the previous version, it is made visible.
TEST_F(RewriteFailures, AKilledRewriteOfAnotherUsersFileKeepsThePreviousVersionVisible) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  ASSERT_EQ(chown((folder.Path() / "OLD.DAT").c_str(), kNobody, kNobody), 0);
  const int status = RunInChild([] {
    VirtualConsole c;
    ConsoleFiles f(c);
    FailingCall<&syscalls::Table::renameat> renames(0, 0);
    renames.Before([](int n) {
      if (n == 2) _exit(9);  // killed before the backup's rename
    });
    int handle = -1;
    if (f.PrepareBackup("OLD.DAT", "OLD.BAK") != dos::kOk ||
        f.CreateReplacement("OLD.DAT", handle) != dos::kOk ||
        f.WriteFile(handle, "v2") != dos::kOk) {
      return 1;
    }
    CommitKept kept;
    static_cast<void>(f.CommitReplacement(handle, kept));
    return 3;
  });
  ASSERT_EQ(status, 9);
  ASSERT_EQ(files.ClaimFile("OLD.DAT"), dos::kOk);
  ASSERT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk);
  EXPECT_EQ(EntriesOf(folder.Path()),
            (Entries{{"OLD.DAT", "v2"}, {"OLD.BAK", "v0"}, {"OLD.OLD", "v1"}}));
  struct stat st {};
  ASSERT_EQ(lstat((folder.Path() / "OLD.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody) << "the new version is the user's";
}

// A kill before the first rename leaves the backup beside its new
// version: it waited for a commit that never came, and goes.
TEST_F(RewriteFailures, AKillBeforeTheCommitLeavesTheOlderBackup) {
  for (bool noLinks : {false, true}) {
    const int status = RunInChild([noLinks] {
      VirtualConsole c;
      ConsoleFiles f(c);
      FailingCall<&syscalls::Table::linkat> links(noLinks ? 1 : 0, EPERM, -1);
      if (f.PrepareBackup("OLD.DAT", "OLD.BAK") != dos::kOk) return 1;
      _exit(9);
    });
    ASSERT_EQ(status, 9) << noLinks;
    ASSERT_EQ(files.ClaimFile("OLD.DAT"), dos::kOk);
    ASSERT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk);
    EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", "v1"}, {"OLD.BAK", "v0"}})) << noLinks;
  }
}

// A put-back whose backup cannot be removed leaves its new version beside
// it and the claim's name, so that the next claim removes both and the
// older backup stays.
TEST_F(RewriteFailures, ABackupThatCannotBeRemovedKeepsItsNewVersionForTheNextClaim) {
  for (bool noLinks : {false, true}) {
    FailingCall<&syscalls::Table::linkat> links(noLinks ? 1 : 0, EPERM, -1);
    ASSERT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), dos::kOk) << noLinks;
    int handle = -1;
    ASSERT_EQ(files.CreateReplacement("OLD.DAT", handle), dos::kOk) << noLinks;
    ASSERT_EQ(files.WriteFile(handle, "v2"), dos::kOk) << noLinks;
    {
      FailingCall<&syscalls::Table::unlinkat> unlinks(1, EPERM);
      EXPECT_EQ(files.DeleteOwnFile("OLD.BAK"), dos::kAccessDenied) << noLinks;
    }
    EXPECT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk) << noLinks;
    EXPECT_EQ(HiddenOf(folder.Path()).size(), 3u)
        << noLinks << ": the backup, its new version and the claim's name";
    ASSERT_EQ(files.ClaimFile("OLD.DAT"), dos::kOk);
    ASSERT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk);
    EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", "v1"}, {"OLD.BAK", "v0"}})) << noLinks;
  }
}

// A put-back whose new version cannot be removed leaves the claim's name
// beside it, so that the next claim removes it.
TEST_F(RewriteFailures, ANewVersionThatCannotBeRemovedKeepsTheClaimsName) {
  ASSERT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), dos::kOk);
  int handle = -1;
  ASSERT_EQ(files.CreateReplacement("OLD.DAT", handle), dos::kOk);
  ASSERT_EQ(files.WriteFile(handle, "v2"), dos::kOk);
  static_cast<void>(files.CloseFile(handle));
  {
    FailingCall<&syscalls::Table::unlinkat> unlinks(2, EPERM);  // the backup's goes, not this
    EXPECT_NE(files.ReleaseFile("OLD.DAT"), dos::kOk);
  }
  EXPECT_EQ(HiddenOf(folder.Path()),
            (std::vector<std::string>{".brindset.OLD.claim", ".brindset.OLD.new-version"}));
  ASSERT_EQ(files.ClaimFile("OLD.DAT"), dos::kOk);
  ASSERT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk);
  EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", "v1"}, {"OLD.BAK", "v0"}}));
}

// ---- a commit that fails ----

// Where no link can be made, the answers are kept by a rename that never
// replaces anything.
TEST_F(RewriteFailures, ACommitThatFailsWithoutLinksKeepsTheAnswersAsNameNew) {
  CommitKept kept;
  FailingCall<&syscalls::Table::linkat> links(1, EPERM, -1);
  {
    FailingCall<&syscalls::Table::renameat> first(1, EIO);
    EXPECT_EQ(Rewrite(kept), DosCodeFromErrno(EIO).Value());
  }
  EXPECT_EQ(kept.newVersion, At("OLD.NEW"));
  EXPECT_EQ(EntriesOf(folder.Path()),
            (Entries{{"OLD.DAT", "v1"}, {"OLD.BAK", "v0"}, {"OLD.NEW", "v2"}}));
}

TEST_F(RewriteFailures, AFailedFlushPutsNothingInPlace) {
  CommitKept kept;
  {
    FailingCall<&syscalls::Table::fsync> flush(1, EIO);
    EXPECT_EQ(Rewrite(kept), 101);
  }
  EXPECT_EQ(kept.newVersion, At("OLD.NEW"));
  EXPECT_EQ(EntriesOf(folder.Path()),
            (Entries{{"OLD.DAT", "v1"}, {"OLD.BAK", "v0"}, {"OLD.NEW", "v2"}}));
}

// ---- a name planted where the program creates ----

// Whatever stands at a hidden name when the program creates it is never
// written through: the create is exclusive, and the rewrite is refused
// (80) with the file and its backup as they were.
std::vector<std::string> g_planted;
std::string g_plantAt;  // the one name to plant at

int PlantingOpen(int folderFd, const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0 && !g_plantAt.empty() && g_plantAt == path) {
    g_plantAt.clear();
    const int fd = syscalls::RealCalls().openat(folderFd, path, O_WRONLY | O_CREAT, 0644);
    if (fd >= 0 && write(fd, "planted", 7) == 7) g_planted.emplace_back(path);
    if (fd >= 0) close(fd);
  }
  return syscalls::RealCalls().openat(folderFd, path, flags, mode);
}

TEST_F(RewriteFailures, ANamePlantedAtAHiddenNameIsNeverWrittenThrough) {
  g_planted.clear();
  ScopedCall<int (*)(int, const char*, int, mode_t)> open(&syscalls::Table::openat, PlantingOpen);
  const std::string planted[] = {".brindset.OLD.new-version", ".brindset.OLD.backup"};
  for (const std::string& at : planted) {
    FailingCall<&syscalls::Table::linkat> links(1, EPERM, -1);  // the backup is a copy
    g_plantAt = at;
    EXPECT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), dos::kFileExists) << at;
    EXPECT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk) << at;
    EXPECT_EQ(EntriesOf(folder.Path()),
              (Entries{{"OLD.DAT", "v1"}, {"OLD.BAK", "v0"}, {at, "planted"}}))
        << at;
    fs::remove(folder.Path() / at);
  }
  EXPECT_EQ(g_planted.size(), 2u);
}

// ---- the backup is the file that is read ----

// The backup is made of the file open for the command to read, linked as
// it is open. Where that cannot be (no /proc; a file replaced since it was
// opened has no name left to link), the name's file is linked: the backup
// is then what the name holds, and that is what the command reads.
TEST_F(RewriteFailures, TheBackupIsWhatItsReadingReads) {
  struct Row {
    const char* name;
    int procErr;   // what linking the open file gives, forced (0: as it comes)
    bool swapped;  // another program puts a new file at the name after the open
    const char* backupHolds;
  };
  const Row rows[] = {{"the open file is linked", 0, false, "v1"},
                      {"no /proc to link the open file", ENOENT, false, "v1"},
                      {"a file replaced since it was opened", 0, true, "swapped"}};
  for (const Row& r : rows) {
    folder.Write("OLD.DAT", "v1");
    FailingCall<&syscalls::Table::linkat> links(r.procErr != 0 ? 1 : 0, r.procErr);
    FailingCall<&syscalls::Table::linkat>::Before([this, &r](int n) {
      if (n != 1 || !r.swapped) return;
      folder.Write("SWAP", "swapped");  // outside any claim
      fs::rename(folder.Path() / "SWAP", folder.Path() / "OLD.DAT");
    });
    ASSERT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), dos::kOk) << r.name;
    int handle = -1;
    ASSERT_EQ(files.OpenForReading("OLD.BAK", handle), dos::kOk) << r.name;
    char bytes[16] = {};
    int got = 0;
    ASSERT_EQ(files.ReadFile(handle, bytes, sizeof bytes, got), dos::kOk) << r.name;
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), r.backupHolds) << r.name;
    EXPECT_EQ(files.CloseFile(handle), dos::kOk) << r.name;
    ASSERT_EQ(files.CreateReplacement("OLD.DAT", handle), dos::kOk) << r.name;
    ASSERT_EQ(files.WriteFile(handle, "v2"), dos::kOk) << r.name;
    CommitKept kept;
    ASSERT_EQ(files.CommitReplacement(handle, kept), dos::kOk) << r.name;
    EXPECT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk) << r.name;
    EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", "v2"}, {"OLD.BAK", r.backupHolds}}))
        << r.name;
  }
}

// A file that cannot be opened for its backup refuses the backup before
// anything is made: no new version, no hidden file, the file as it was.
TEST_F(RewriteFailures, AFileThatCannotBeOpenedIsRefusedBeforeAnythingIsMade) {
  struct Row {
    const char* name;
    int err;
    DosCode code;
  };
  const Row rows[] = {{"not readable", EACCES, dos::kAccessDenied},
                      {"no descriptor left", EMFILE, dos::kTooManyOpenFiles}};
  for (const Row& r : rows) {
    ASSERT_EQ(files.ClaimFile("OLD.DAT"), dos::kOk) << r.name;
    {
      FailingCall<&syscalls::Table::openat> opens(1, r.err);
      EXPECT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), r.code) << r.name;
      EXPECT_EQ(FailingCall<&syscalls::Table::openat>::Calls(), 1) << r.name << ": nothing made";
    }
    EXPECT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk) << r.name;
    EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", "v1"}, {"OLD.BAK", "v0"}})) << r.name;
  }
}

// What is put at the file's name since it was claimed is not the file the
// claim found: a link is never followed (5), and a FIFO is no file a
// search finds (2), opened without waiting for a writer.
TEST_F(RewriteFailures, WhatIsPutAtAClaimedNameIsNotBackedUp) {
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> put;
    DosCode code;
    std::string seen;
  };
  const Row rows[] = {
      {"a link", [](const fs::path& at) { fs::create_symlink("OLD.BAK", at); }, dos::kAccessDenied,
       "-> OLD.BAK"},
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
       dos::kFileNotFound, "<special>"},
  };
  for (const Row& r : rows) {
    folder.Write("OLD.DAT", "v1");
    ASSERT_EQ(files.ClaimFile("OLD.DAT"), dos::kOk) << r.name;
    fs::remove(folder.Path() / "OLD.DAT");
    r.put(folder.Path() / "OLD.DAT");
    EXPECT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), r.code) << r.name;
    EXPECT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk) << r.name;
    EXPECT_EQ(EntriesOf(folder.Path()), (Entries{{"OLD.DAT", r.seen}, {"OLD.BAK", "v0"}}))
        << r.name;
    fs::remove(folder.Path() / "OLD.DAT");
  }
}

// ---- a claim released between its create and its lock ----

// Another run found the claim this call had just created, took its lock
// first and released it (its name gone), and a third run claimed the base
// anew: the lock this call then gets is on a file without a name, which
// holds nothing, and the third run's claim is what stands.
TEST_F(RewriteFailures, AClaimThatLostItsNameBeforeItsLockIsNotTakenAsWon) {
  std::unique_ptr<ClaimHolder> third;
  FailingCall<&syscalls::Table::flock> locks(0, 0);
  FailingCall<&syscalls::Table::flock>::Before([&third](int n) {
    if (n != 1) return;
    fs::remove(".brindset.OLD.claim");
    third = std::make_unique<ClaimHolder>("OLD.DAT");
  });
  EXPECT_EQ(files.ClaimFile("OLD.DAT"), dos::kSharingViolation);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->claimCode, 0);
  EXPECT_TRUE(folder.Exists(".brindset.OLD.claim")) << "the third run's claim stays";
  third.reset();
  EXPECT_EQ(files.ClaimFile("OLD.DAT"), dos::kOk) << "once the third run is gone";
  EXPECT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk);
}

// ---- a claim that no lock proves ----

class NoWorkingLock : public RewriteFailures, public ::testing::WithParamInterface<BackupFault> {};

TEST_P(NoWorkingLock, RefusesTheClaimWith33AndRemovesNothing) {
  folder.Write("LIVE.DAT", "live");
  const std::string live = ".brindset.LIVE.new-version";
  ClaimHolder other("LIVE.DAT", {live});
  ASSERT_EQ(other.claimCode, 0);
  const Entries before = EntriesOf(folder.Path());
  FailingCall<&syscalls::Table::flock> locks(1, GetParam().err, -1);
  EXPECT_EQ(files.ClaimFile("OLD.DAT"), dos::kLockViolation);
  EXPECT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), dos::kLockViolation);
  int handle = -1;
  EXPECT_EQ(files.CreateReplacement("OLD.DAT", handle), dos::kLockViolation);
  EXPECT_EQ(files.ClaimFile("LIVE.DAT"), dos::kLockViolation) << "never taken as won";
  EXPECT_EQ(EntriesOf(folder.Path()), before) << "the other run's files stay";
}

INSTANTIATE_TEST_SUITE_P(Errors, NoWorkingLock,
                         ::testing::Values(BackupFault{"ENOLCK", ENOLCK},
                                           BackupFault{"EOPNOTSUPP", EOPNOTSUPP},
                                           BackupFault{"EINVAL", EINVAL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
