// The file services that keep a file whole, on real files: the backup as a
// second name, the claim that one process holds at a time, the new version
// beside the file, the sweep of what a killed process left, links that
// must not lead out of the folder, and what a fault's handler removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files/crash_restore.h"
#include "platform/virtual/console_files.h"
#include "support/child_harness.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Services : ::testing::Test {
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files{console};
};

// A child that holds a claim until it is told to go.
struct ClaimHolder {
  explicit ClaimHolder(const std::string& name) {
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return;
    pid = fork();
    if (pid == 0) {
      VirtualConsole c;
      ConsoleFiles f(c);
      char code = static_cast<char>(f.ClaimFile(name));
      if (write(ready[1], &code, 1) != 1) _exit(1);
      char byte = 0;
      if (read(go[0], &byte, 1) < 0) _exit(1);
      _exit(0);  // without a release: the kernel drops the lock
    }
    close(ready[1]);
    close(go[0]);
    char code = -1;
    if (read(ready[0], &code, 1) == 1) claimCode = code;
    close(ready[0]);
    release = go[1];
  }
  ~ClaimHolder() { Kill(); }
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(release);
    pid = -1;
  }
  pid_t pid = -1;
  int claimCode = -1;
  int release = -1;
};

TEST_F(Services, OneProcessAtATimeHoldsAClaimAndAKilledOneHoldsNone) {
  folder.Write("SCRIPT.DAT", "old");
  ClaimHolder other("script.dat");
  ASSERT_EQ(other.claimCode, 0) << "the first claim";
  EXPECT_EQ(files.ClaimFile("SCRIPT.DAT"), 32) << "held by another process";
  int handle = -1;
  EXPECT_EQ(files.CreateReplacement("SCRIPT.DAT", handle), 32) << "so is its new version";
  other.Kill();
  EXPECT_EQ(files.ClaimFile("SCRIPT.DAT"), 0) << "a killed process holds nothing";
  EXPECT_EQ(files.ReleaseFile("SCRIPT.DAT"), 0);
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"SCRIPT.DAT"});
  EXPECT_EQ(folder.Read("SCRIPT.DAT"), "old");
}

TEST_F(Services, TheSweepRemovesWhatNoProcessHoldsAndNothingElse) {
  folder.Write("X.DAT", "x");
  folder.Write("Y.DAT", "y");
  folder.Write(".brindset.X.DAT.new", "left by a killed run");
  folder.Write(".brindset.notours", "kept");
  folder.Write(".hidden.new", "kept");
  fs::create_directory(folder.Path() / ".brindset.D.new");
  TempFolder drive(TempFolder::Enter::No);
  drive.Write(".brindset.Z.CNF.new", "left on a drive");
  console.SetEnv("BRINDSET_DRIVE_C", drive.PathText());
  ClaimHolder other("Y.DAT");
  ASSERT_EQ(other.claimCode, 0);
  files.SweepLeftovers();
  EXPECT_EQ(SortedEntries(folder.Path()),
            (std::vector<std::string>{".brindset.D.new", ".brindset.Y.DAT.new", ".brindset.notours",
                                      ".hidden.new", "X.DAT", "Y.DAT"}));
  EXPECT_EQ(SortedEntries(drive.Path()), std::vector<std::string>{});
  other.Kill();
  files.SweepLeftovers();
  EXPECT_FALSE(folder.Exists(".brindset.Y.DAT.new")) << "once its process is gone";
}

TEST_F(Services, ANewVersionTakesTheNameOnlyWhenCommitted) {
  folder.Write("CONF.CNF", "previous");
  int handle = -1;
  ASSERT_EQ(files.CreateReplacement("conf.cnf", handle), 0);
  ASSERT_EQ(files.WriteFile(handle, "new"), 0);
  EXPECT_EQ(folder.Read("CONF.CNF"), "previous");
  EXPECT_EQ(files.FindFirst("*.*", 33), 0);
  EXPECT_EQ(files.ReleaseFile("conf.cnf"), 0) << "given up: the new version goes";
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"CONF.CNF"});
  EXPECT_EQ(folder.Read("CONF.CNF"), "previous");

  ASSERT_EQ(files.CreateReplacement("conf.cnf", handle), 0);
  ASSERT_EQ(files.WriteFile(handle, "new"), 0);
  EXPECT_EQ(files.CommitReplacement(handle), 0);
  EXPECT_EQ(files.ReleaseFile("conf.cnf"), 0);
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"CONF.CNF"});
  EXPECT_EQ(folder.Read("CONF.CNF"), "new");
}

TEST_F(Services, TheProgramsOwnFilesAreItsOwnWhateverTheUmask) {
  folder.Write("A.DAT", "a");
  for (mode_t mask : {mode_t{022}, mode_t{0222}, mode_t{0777}}) {
    mode_t previous = umask(mask);
    int handle = -1;
    int code = files.CreateReplacement("A.DAT", handle);
    struct stat st {};
    bool seen = stat((folder.Path() / ".brindset.A.DAT.new").c_str(), &st) == 0;
    int written = code == 0 ? files.WriteFile(handle, "b") : -1;
    int released = files.ReleaseFile("A.DAT");
    umask(previous);
    EXPECT_EQ(code, 0) << "umask " << mask;
    EXPECT_TRUE(seen && (st.st_mode & 0600) == 0600) << "umask " << mask;
    EXPECT_EQ(written, 0) << "umask " << mask;
    EXPECT_EQ(released, 0) << "umask " << mask;
    EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"A.DAT"}) << "umask " << mask;
  }
  // A backup this run made goes whatever its mode; the operator's never.
  fs::permissions(folder.Path() / "A.DAT", fs::perms(0444));
  ASSERT_EQ(files.LinkFile("A.DAT", "A.BAK"), 0);
  EXPECT_EQ(files.DeleteFile("A.BAK"), 5) << "read-only, as DOS keeps it";
  EXPECT_EQ(files.DeleteOwnFile("A.DAT"), 5) << "never made by this run";
  EXPECT_EQ(files.DeleteOwnFile("A.BAK"), 0);
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"A.DAT"});
}

TEST_F(Services, EmptyingAFileLeavesItsOtherNamesTheirContent) {
  folder.Write("A.DAT", "previous");
  ASSERT_EQ(files.LinkFile("A.DAT", "A.BAK"), 0);
  int handle = -1;
  ASSERT_EQ(files.CreateForWriting("A.DAT", handle), 0);
  files.WriteFile(handle, "new");
  files.CloseFile(handle);
  EXPECT_EQ(folder.Read("A.DAT"), "new");
  EXPECT_EQ(folder.Read("A.BAK"), "previous");
}

TEST_F(Services, ANameLeadsThroughItsBackupOnlyByALink) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> target
    bool hardLink;
    bool leads;
  };
  const std::vector<Row> rows = {
      {"the file is a link to its backup", {{"T.CNF", "T.BAK"}}, false, true},
      {"through a link between", {{"T.CNF", "MID"}, {"MID", "T.BAK"}}, false, true},
      {"the backup a link to the file", {{"T.BAK", "T.CNF"}}, false, false},
      {"a backup left as a second name", {}, true, false},
      {"two files", {}, false, false},
  };
  for (const Row& r : rows) {
    TempFolder rowFolder;
    for (const char* name : {"T.CNF", "T.BAK"}) {
      bool linked = std::any_of(r.links.begin(), r.links.end(),
                                [name](const auto& l) { return l.first == name; });
      if (!linked && !(r.hardLink && std::string(name) == "T.BAK")) rowFolder.Write(name, "x");
    }
    if (r.hardLink) fs::create_hard_link(rowFolder.Path() / "T.CNF", rowFolder.Path() / "T.BAK");
    for (const auto& [link, target] : r.links) fs::create_symlink(target, rowFolder.Path() / link);
    EXPECT_EQ(files.LeadsThrough("T.CNF", "T.BAK"), r.leads) << r.name;
  }
}

// Where each service stands on each kind of link.
TEST_F(Services, ALinkIsFollowedInsideTheFolderAndRefusedOutOfIt) {
  TempFolder outside(TempFolder::Enter::No);
  outside.Write("victim.dat", "outside");
  fs::create_directories(folder.Path() / "drive/sub");
  folder.Write("real.dat", "inside");
  folder.Write("drive/sub/x.dat", "in the drive");
  const fs::path w = folder.Path();
  fs::create_symlink(outside.Path() / "victim.dat", w / "OUT.DAT");
  fs::create_symlink("nowhere.dat", w / "DANGLING.DAT");
  fs::create_symlink("real.dat", w / "IN.DAT");
  fs::create_symlink(outside.Path(), w / "OUTDIR");
  fs::create_symlink("../real.dat", w / "drive/UP.DAT");
  fs::create_symlink("sub/x.dat", w / "drive/DOWN.DAT");
  console.SetEnv("BRINDSET_DRIVE_C", (w / "drive").string());
  struct Row {
    const char* name;
    const char* dosName;
    int read;
    int create;
  };
  const Row rows[] = {
      {"a link out of the folder", "OUT.DAT", 5, 5},
      {"a link that leads nowhere", "DANGLING.DAT", 5, 5},
      {"a link inside the folder", "IN.DAT", 0, 0},
      {"a folder link out of the folder", "OUTDIR\\VICTIM.DAT", 5, 5},
      {"a new file through a folder link out", "OUTDIR\\NEW.DAT", 5, 5},
      {"a link out of the drive's folder", "C:\\UP.DAT", 5, 5},
      {"a link inside the drive's folder", "C:\\DOWN.DAT", 0, 0},
  };
  for (const Row& r : rows) {
    int handle = -1;
    EXPECT_EQ(files.OpenForReading(r.dosName, handle), r.read) << r.name << ": read";
    if (handle >= 0) files.CloseFile(handle);
    EXPECT_EQ(files.ClaimFile(r.dosName), r.create) << r.name << ": claim";
    files.ReleaseFile(r.dosName);
    EXPECT_EQ(files.LinkFile(r.dosName, "COPY.BAK"), r.create == 0 ? 0 : 5) << r.name;
    files.DeleteOwnFile("COPY.BAK");
    EXPECT_EQ(files.LinkFile("real.dat", r.dosName), 5) << r.name << ": a backup over it";
    if (r.create != 0) {
      EXPECT_EQ(files.CreateForWriting(r.dosName, handle), 5) << r.name << ": create";
      EXPECT_EQ(files.CreateReplacement(r.dosName, handle), 5) << r.name << ": new version";
      EXPECT_EQ(files.DeleteFile(r.dosName), 5) << r.name << ": delete";
    }
  }
  EXPECT_EQ(SortedEntries(outside.Path()), std::vector<std::string>{"victim.dat"});
  EXPECT_EQ(outside.Read("victim.dat"), "outside");
  // Inside, a new version replaces the link's target, not the link.
  int handle = -1;
  ASSERT_EQ(files.CreateReplacement("IN.DAT", handle), 0);
  files.WriteFile(handle, "replaced");
  EXPECT_EQ(files.CommitReplacement(handle), 0);
  files.ReleaseFile("IN.DAT");
  EXPECT_TRUE(fs::is_symlink(w / "IN.DAT"));
  EXPECT_EQ(folder.Read("real.dat"), "replaced");
  EXPECT_EQ(files.DeleteFile("IN.DAT"), 0) << "a link inside goes as a name";
  EXPECT_EQ(folder.Read("real.dat"), "replaced");
}

TEST_F(Services, AFaultsHandlerRemovesTheNewVersionAndTheBackupMadeForIt) {
  folder.Write("S.DAT", "previous");
  ASSERT_EQ(files.ClaimFile("S.DAT"), 0);
  ASSERT_EQ(files.LinkFile("S.DAT", "S.BAK"), 0);
  int handle = -1;
  ASSERT_EQ(files.CreateReplacement("S.DAT", handle), 0);
  files.WriteFile(handle, "unfinished");
  files.SetCrashRestore("S.DAT", "S.BAK");
  crash_restore::Run();
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"S.DAT"});
  EXPECT_EQ(folder.Read("S.DAT"), "previous");
  files.CloseFile(handle);
  files.ReleaseFile("S.DAT");

  // Once the new version has the name, the backup is the previous version.
  ASSERT_EQ(files.LinkFile("S.DAT", "S.BAK"), 0);
  ASSERT_EQ(files.CreateReplacement("S.DAT", handle), 0);
  files.WriteFile(handle, "new");
  files.SetCrashRestore("S.DAT", "S.BAK");
  ASSERT_EQ(files.CommitReplacement(handle), 0);
  crash_restore::Run();
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"S.BAK", "S.DAT"}));
  EXPECT_EQ(folder.Read("S.BAK"), "previous");
  files.ReleaseFile("S.DAT");
}

}  // namespace

namespace {

// A claim in a folder also sweeps the leftovers that killed runs left there
// beside other files: a folder that the start's sweep never sees.
TEST_F(Services, AClaimSweepsItsFoldersLeftovers) {
  fs::create_directory(folder.Path() / "SUB");
  folder.Write("SUB/A.DAT", "a");
  folder.Write("SUB/B.DAT", "b");
  folder.Write("SUB/.brindset.B.DAT.new", "left by a killed run");
  EXPECT_EQ(files.ClaimFile("SUB\\A.DAT"), 0);
  EXPECT_EQ(SortedEntries(folder.Path() / "SUB"),
            (std::vector<std::string>{".brindset.A.DAT.new", "A.DAT", "B.DAT"}));
  EXPECT_EQ(files.ReleaseFile("SUB\\A.DAT"), 0);
  EXPECT_EQ(SortedEntries(folder.Path() / "SUB"), (std::vector<std::string>{"A.DAT", "B.DAT"}));
}

// What no rename can replace is refused before anything is made for it: a
// name that is a folder, and a file with the immutable attribute, whose
// backup is not made either.
TEST_F(Services, ANameThatNoRenameCanReplaceIsRefusedAtTheStart) {
  fs::create_directory(folder.Path() / "DIRN.CNF");
  int handle = -1;
  EXPECT_EQ(files.CreateReplacement("DIRN.CNF", handle), 5) << "a folder";
  EXPECT_EQ(handle, -1);
  files.ReleaseFile("DIRN.CNF");
  folder.Write("IM.DAT", "kept");
  if (!SetImmutable(folder.Path() / "IM.DAT", true)) {
    GTEST_SKIP() << "the immutable attribute cannot be set here";
  }
  EXPECT_EQ(files.LinkFile("IM.DAT", "IM.BAK"), 5) << "the backup of an immutable file";
  EXPECT_EQ(files.CreateReplacement("IM.DAT", handle), 5) << "its new version";
  files.ReleaseFile("IM.DAT");
  SetImmutable(folder.Path() / "IM.DAT", false);
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"DIRN.CNF", "IM.DAT"}));
}

// A run of one user that was killed does not block another user of a shared
// folder: its leftover is as readable as the file, so the next run can tell
// that nobody holds it.
TEST_F(Services, AnotherUsersLeftoverIsNoClaim) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  fs::permissions(folder.Path(), fs::perms::all);
  if (std::string why = WhyNobodyCannotEnter(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  folder.Write("OLD.DAT", "old");
  fs::permissions(folder.Path() / "OLD.DAT", fs::perms(0666));
  int left = RunInChild([] {
    umask(077);
    VirtualConsole c;
    ConsoleFiles f(c);
    _exit(f.ClaimFile("OLD.DAT"));  // killed in effect: no release
    return 0;
  });
  ASSERT_EQ(left, 0);
  ASSERT_TRUE(folder.Exists(".brindset.OLD.DAT.new"));
  int status = RunInChild([] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return kSkipped;
    VirtualConsole c;
    ConsoleFiles f(c);
    int code = f.ClaimFile("OLD.DAT");
    f.ReleaseFile("OLD.DAT");
    return code;
  });
  if (status == kSkipped) GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(status, 0) << "the other user's claim";
  EXPECT_FALSE(folder.Exists(".brindset.OLD.DAT.new"));
}

}  // namespace
