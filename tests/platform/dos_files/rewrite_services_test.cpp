// The file services that keep a file whole, on real files: the claim on a
// base name that one process holds at a time, the new version and the
// backup under hidden names beside the file, the commit that alone changes
// the operator's files, the sweep of what a killed process left, links that
// must not lead out of the folder, and what a fault's handler removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_files/crash_restore.h"
#include "platform/dos_files/file_claim.h"
#include "support/child_harness.h"
#include "support/claim_holder.h"
#include "support/console_files.h"
#include "support/system_call_faults.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// As the services work on the console, they are declared after it. The folder comes first, so that
// it is removed last, after the services are gone.
struct RewriteServices : ::testing::Test {
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files{console};
};

// The program's hidden entries in a folder.
std::vector<std::string> HiddenEntries(const fs::path& path) {
  std::vector<std::string> hidden;
  for (const std::string& e : SortedEntries(path)) {
    // rfind with position 0 looks only at the start of the name, so this asks whether the name
    // begins with the prefix.
    if (e.rfind(".brindset.", 0) == 0) hidden.push_back(e);
  }
  return hidden;
}

// Uses lstat, so for a link it gives the link's own number and not its target's. A missing entry
// gives 0.
ino_t InodeOf(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string ReadName(DosFiles& files, std::string_view name) {
  int handle = -1;
  if (files.OpenForReading(name, handle) != dos::kOk) return "<not opened>";
  std::string bytes;
  char buffer[256];
  int got = 0;
  while (files.ReadFile(handle, buffer, sizeof buffer, got) == dos::kOk && got > 0)
    bytes.append(buffer, got);
  static_cast<void>(files.CloseFile(handle));
  return bytes;
}

TEST_F(RewriteServices, OneProcessAtATimeHoldsAClaimAndAKilledOneHoldsNone) {
  folder.Write("SCRIPT.DAT", "old");
  ClaimHolder other("script.dat");
  ASSERT_EQ(other.claimCode, 0) << "the first claim";
  EXPECT_EQ(files.ClaimFile("SCRIPT.DAT"), dos::kSharingViolation) << "held by another process";
  EXPECT_EQ(files.ClaimFile("SCRIPT.CNF"), dos::kSharingViolation)
      << "the configuration of the same base";
  int handle = -1;
  EXPECT_EQ(files.CreateReplacement("SCRIPT.DAT", handle), dos::kSharingViolation)
      << "so is its new version";
  EXPECT_EQ(files.ClaimFile("OTHER.DAT"), dos::kOk) << "another base";
  EXPECT_EQ(files.ReleaseFile("OTHER.DAT"), dos::kOk);
  other.Kill();
  EXPECT_EQ(files.ClaimFile("SCRIPT.DAT"), dos::kOk) << "a killed process holds nothing";
  EXPECT_EQ(files.ReleaseFile("SCRIPT.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"SCRIPT.DAT"});
  EXPECT_EQ(folder.Read("SCRIPT.DAT"), "old");
}

// The claim another process holds is named, with its process where the
// system tells the holder of a lock.
TEST_F(RewriteServices, TheHolderOfAClaimIsNamed) {
  folder.Write("SCRIPT.DAT", "old");
  EXPECT_EQ(files.HolderOf("script.dat").pid, 0) << "nobody holds it yet";
  ClaimHolder other("script.dat");
  ASSERT_EQ(other.claimCode, 0);
  const ClaimHeld held = files.HolderOf("SCRIPT.CNF");
  EXPECT_EQ(held.claim, (folder.Path() / ".brindset.SCRIPT.claim").string());
  EXPECT_EQ(held.pid, other.pid);
}

// The claim of a base sweeps what a killed run of that base left, where
// the killed run's claim name tells of it: no other base, no other shape,
// nothing of a running Brindset's, and nothing is opened.
TEST_F(RewriteServices, AClaimSweepsWhatAKilledRunOfItsBaseLeft) {
  for (const char* name : {"X.DAT", "Y.DAT", "K.DAT"}) folder.Write(name, name);
  folder.Write("KEEP.DAT", "the operator's");
  // A backup whose new version is still there waited for a commit that
  // never came: the file holds that version.
  folder.Write(".brindset.X.new-version", "left by a killed run");
  folder.Write(".brindset.X.backup", "left by a killed run");
  folder.Write(".brindset.X.claim", "");
  fs::create_hard_link(folder.Path() / "KEEP.DAT", folder.Path() / ".brindset.K.new-version");
  folder.Write(".brindset.K.claim", "");
  folder.Write(".brindset.notours", "kept");
  fs::create_directory(folder.Path() / ".brindset.D.new-version");
  folder.Write(".brindset.D.claim", "");
  TempFolder drive(TempFolder::Enter::No);
  drive.Write(".brindset.Z.new-version", "left on a drive");
  drive.Write(".brindset.Z.claim", "");
  console.SetEnv("BRINDSET_DRIVE_C", drive.PathText());
  ClaimHolder other("Y.DAT", {".brindset.Y.new-version"});
  ASSERT_EQ(other.claimCode, 0);
  for (const char* name : {"X.DAT", "K.DAT", "D.DAT", "C:Z.DAT"}) {
    EXPECT_EQ(files.ClaimFile(name), dos::kOk) << name;
    EXPECT_EQ(files.ReleaseFile(name), dos::kOk) << name;
  }
  EXPECT_EQ(files.ClaimFile("Y.DAT"), dos::kSharingViolation);
  EXPECT_EQ(SortedEntries(folder.Path()),
            (std::vector<std::string>{".brindset.D.new-version", ".brindset.Y.claim",
                                      ".brindset.Y.new-version", ".brindset.notours", "K.DAT",
                                      "KEEP.DAT", "X.DAT", "Y.DAT"}));
  EXPECT_EQ(folder.Read("X.DAT"), "X.DAT");
  EXPECT_EQ(folder.Read("KEEP.DAT"), "the operator's") << "a planted link loses only its name";
  EXPECT_EQ(SortedEntries(drive.Path()), std::vector<std::string>{});
  other.Kill();
  EXPECT_EQ(files.ClaimFile("Y.DAT"), dos::kOk);
  EXPECT_EQ(files.ReleaseFile("Y.DAT"), dos::kOk);
  EXPECT_EQ(HiddenEntries(folder.Path()),
            (std::vector<std::string>{".brindset.D.new-version", ".brindset.notours"}))
      << "once its process is gone";
  fs::remove(folder.Path() / ".brindset.D.new-version");
}

TEST_F(RewriteServices, ANewVersionTakesTheNameOnlyWhenCommitted) {
  folder.Write("CONF.CNF", "previous");
  int handle = -1;
  ASSERT_EQ(files.CreateReplacement("conf.cnf", handle), dos::kOk);
  ASSERT_EQ(files.WriteFile(handle, "new"), dos::kOk);
  EXPECT_EQ(folder.Read("CONF.CNF"), "previous");
  EXPECT_EQ(files.FindFirst("*.*", 33), dos::kOk);
  EXPECT_EQ(files.ReleaseFile("conf.cnf"), dos::kOk) << "given up: the new version goes";
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"CONF.CNF"});
  EXPECT_EQ(folder.Read("CONF.CNF"), "previous");

  ASSERT_EQ(files.CreateReplacement("conf.cnf", handle), dos::kOk);
  ASSERT_EQ(files.WriteFile(handle, "new"), dos::kOk);
  CommitKept kept;
  EXPECT_EQ(files.CommitReplacement(handle, kept), dos::kOk);
  EXPECT_EQ(kept.newVersion, "");
  EXPECT_EQ(files.ReleaseFile("conf.cnf"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"CONF.CNF"});
  EXPECT_EQ(folder.Read("CONF.CNF"), "new");
}

// The file and its older backup keep their bytes and their own files until
// the commit; after it the backup holds the previous version as a file of
// its own.
TEST_F(RewriteServices, NothingOfTheOperatorsChangesUntilTheCommit) {
  folder.Write("OLD.DAT", "v1");
  folder.Write("OLD.BAK", "v0");
  const ino_t file = InodeOf(folder.Path() / "OLD.DAT");
  const ino_t older = InodeOf(folder.Path() / "OLD.BAK");
  for (bool commit : {false, true}) {
    ASSERT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), dos::kOk) << commit;
    int handle = -1;
    ASSERT_EQ(files.CreateReplacement("OLD.DAT", handle), dos::kOk) << commit;
    ASSERT_EQ(files.WriteFile(handle, "v2"), dos::kOk) << commit;
    EXPECT_EQ(ReadName(files, "OLD.BAK"), "v1") << commit << ": the backup as it waits";
    EXPECT_EQ(folder.Read("OLD.BAK"), "v0") << commit;
    EXPECT_EQ(folder.Read("OLD.DAT"), "v1") << commit;
    EXPECT_EQ(InodeOf(folder.Path() / "OLD.DAT"), file) << commit;
    EXPECT_EQ(InodeOf(folder.Path() / "OLD.BAK"), older) << commit;
    CommitKept kept;
    if (commit) {
      EXPECT_EQ(files.CommitReplacement(handle, kept), dos::kOk);
    } else {
      EXPECT_EQ(files.DeleteOwnFile("OLD.BAK"), dos::kOk) << "the prepared backup goes";
    }
    EXPECT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk) << commit;
    EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"OLD.BAK", "OLD.DAT"}))
        << commit;
  }
  EXPECT_EQ(folder.Read("OLD.DAT"), "v2");
  EXPECT_EQ(folder.Read("OLD.BAK"), "v1");
  EXPECT_EQ(InodeOf(folder.Path() / "OLD.BAK"), file) << "the previous version's own file";
  EXPECT_EQ(fs::hard_link_count(folder.Path() / "OLD.DAT"), 1u);
  EXPECT_EQ(fs::hard_link_count(folder.Path() / "OLD.BAK"), 1u);
}

// A commit whose rename fails keeps the operator's answers under a visible
// name, and the file and its older backup as they were.
TEST_F(RewriteServices, ACommitThatFailsKeepsTheNewVersionVisible) {
  ConsoleFiles& failing = files;
  folder.Write("OLD.DAT", "v1");
  folder.Write("OLD.BAK", "v0");
  folder.Write("OLD.NEW", "someone's");
  ASSERT_EQ(failing.PrepareBackup("OLD.DAT", "OLD.BAK"), dos::kOk);
  int handle = -1;
  ASSERT_EQ(failing.CreateReplacement("OLD.DAT", handle), dos::kOk);
  ASSERT_EQ(failing.WriteFile(handle, "answers"), dos::kOk);
  CommitKept kept;
  {
    FailingCall<&syscalls::Table::renameat> renames(1, EACCES, -1);
    EXPECT_EQ(failing.CommitReplacement(handle, kept), dos::kAccessDenied);
  }
  EXPECT_EQ(kept.newVersion, (folder.Path() / "OLD.N01").string()) << "never over an existing file";
  EXPECT_EQ(failing.ReleaseFile("OLD.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()),
            (std::vector<std::string>{"OLD.BAK", "OLD.DAT", "OLD.N01", "OLD.NEW"}));
  EXPECT_EQ(folder.Read("OLD.N01"), "answers");
  EXPECT_EQ(folder.Read("OLD.DAT"), "v1");
  EXPECT_EQ(folder.Read("OLD.BAK"), "v0");
  EXPECT_EQ(folder.Read("OLD.NEW"), "someone's");
}

// The older backup is refused at the start when the commit could not
// replace it or DOS would not delete it; nothing is made for it.
TEST_F(RewriteServices, AnOlderBackupThatCannotBeReplacedIsRefusedAtTheStart) {
  struct Row {
    const char* name;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
  };
  const Row rows[] = {
      {"a folder", [](const fs::path& p) { return fs::create_directory(p); }},
      {"read-only",
       [](const fs::path& p) {
         WriteBytes(p, "v0");
         fs::permissions(p, fs::perms(0444));
         return true;
       }},
      {"immutable",
       [](const fs::path& p) {
         WriteBytes(p, "v0");
         return SetImmutable(p, true);
       }},
      {"append-only",
       [](const fs::path& p) {
         WriteBytes(p, "v0");
         return SetAppendOnly(p, true);
       }},
  };
  for (const Row& r : rows) {
    TempFolder rowFolder;
    rowFolder.Write("OLD.DAT", "v1");
    const fs::path older = rowFolder.Path() / "OLD.BAK";
    if (!r.make(older)) continue;  // no such attribute here
    EXPECT_EQ(files.PrepareBackup("OLD.DAT", "OLD.BAK"), dos::kAccessDenied) << r.name;
    EXPECT_EQ(files.ReleaseFile("OLD.DAT"), dos::kOk) << r.name;
    EXPECT_EQ(SortedEntries(rowFolder.Path()), (std::vector<std::string>{"OLD.BAK", "OLD.DAT"}))
        << r.name;
    EXPECT_EQ(rowFolder.Read("OLD.DAT"), "v1") << r.name;
    SetImmutable(older, false);
    SetAppendOnly(older, false);
  }
}

TEST_F(RewriteServices, OnlyRegularFilesAndFoldersAreTakenForFiles) {
  ASSERT_EQ(mkfifo((folder.Path() / "PIPE.DAT").c_str(), 0644), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = (folder.Path() / "SOCK.DAT").string();
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_symlink("PIPE.DAT", folder.Path() / "LINK.DAT");
  fs::create_directory(folder.Path() / "DIR.DAT");
  folder.Write("FILE.DAT", "x");
  console.SetEnv("BRINDSET_DRIVE_N", "/dev");
  struct Row {
    const char* name;
    bool special;
  };
  const Row rows[] = {{"PIPE.DAT", true},  {"SOCK.DAT", true}, {"LINK.DAT", true}, {"N:NULL", true},
                      {"FILE.DAT", false}, {"DIR.DAT", false}, {"NONE.DAT", false}};
  for (const Row& r : rows) {
    EXPECT_EQ(files.IsSpecialFile(r.name), r.special) << r.name;
    if (r.special) {
      EXPECT_EQ(files.ClaimFile(r.name), dos::kAccessDenied) << r.name;
      int handle = -1;
      EXPECT_EQ(files.CreateReplacement(r.name, handle), dos::kAccessDenied) << r.name;
    }
  }
  close(sock);
  EXPECT_EQ(HiddenEntries(folder.Path()), std::vector<std::string>{});
}

TEST_F(RewriteServices, TheProgramsOwnFilesAreItsOwnWhateverTheUmask) {
  folder.Write("A.DAT", "a");
  for (mode_t mask : {mode_t{022}, mode_t{0222}, mode_t{0777}}) {
    mode_t previous = umask(mask);
    int handle = -1;
    int code = files.CreateReplacement("A.DAT", handle).Value();
    struct stat st {};
    const bool seen = stat((folder.Path() / ".brindset.A.new-version").c_str(), &st) == 0;
    int written = code == 0 ? files.WriteFile(handle, "b").Value() : -1;
    int released = files.ReleaseFile("A.DAT").Value();
    umask(previous);
    EXPECT_EQ(code, 0) << "umask " << mask;
    EXPECT_TRUE(seen && (st.st_mode & 0600) == 0600) << "umask " << mask;
    EXPECT_EQ(written, 0) << "umask " << mask;
    EXPECT_EQ(released, 0) << "umask " << mask;
    EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"A.DAT"}) << "umask " << mask;
  }
  // A backup this run prepared goes whatever its mode; the operator's never.
  fs::permissions(folder.Path() / "A.DAT", fs::perms(0444));
  ASSERT_EQ(files.PrepareBackup("A.DAT", "A.BAK"), dos::kOk);
  EXPECT_EQ(files.DeleteOwnFile("A.BAK"), dos::kOk);
  EXPECT_EQ(files.ReleaseFile("A.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"A.DAT"});
  EXPECT_EQ(folder.Read("A.DAT"), "a");
}

TEST_F(RewriteServices, EmptyingAFileLeavesItsOtherNamesTheirContent) {
  folder.Write("A.DAT", "previous");
  fs::create_hard_link(folder.Path() / "A.DAT", folder.Path() / "A.BAK");
  int handle = -1;
  ASSERT_EQ(files.CreateForWriting("A.DAT", handle), dos::kOk);
  ASSERT_EQ(files.WriteFile(handle, "new"), dos::kOk);
  static_cast<void>(files.CloseFile(handle));
  EXPECT_EQ(folder.Read("A.DAT"), "new");
  EXPECT_EQ(folder.Read("A.BAK"), "previous");
}
// A backup whose name meets the file (the file reached through it, or
// the backup's name leading to the file) would put the previous version
// over the new one at the commit: it is refused with 5.
TEST_F(RewriteServices, ABackupIsRefusedWhereItsNameMeetsTheFile) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> target
    bool hardLink;
    DosCode code;
  };
  const std::vector<Row> rows = {
      {"the file is a link to its backup", {{"T.CNF", "T.BAK"}}, false, dos::kAccessDenied},
      {"through a link between", {{"T.CNF", "MID"}, {"MID", "T.BAK"}}, false, dos::kAccessDenied},
      {"the backup a link to the file", {{"T.BAK", "T.CNF"}}, false, dos::kAccessDenied},
      {"a backup left as a second name", {}, true, dos::kOk},
      {"two files", {}, false, dos::kOk},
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
    EXPECT_EQ(files.PrepareBackup("T.CNF", "T.BAK"), r.code) << r.name;
    EXPECT_EQ(files.ReleaseFile("T.CNF"), dos::kOk) << r.name;
    EXPECT_EQ(HiddenEntries(rowFolder.Path()), std::vector<std::string>()) << r.name;
  }
}

// The working folder, moved by another program while the program runs
// (its path now another), is still the folder a name without a folder is
// rewritten in; a backup name that leads to the file itself is still
// refused there, though the path the program shows for the folder is the
// one it had.
TEST_F(RewriteServices, AWorkingFolderMovedMeanwhileIsStillTheOneRewritten) {
  folder.Write("T.CNF", "v1");
  ASSERT_EQ(files.PrepareBackup("T.CNF", "T.BAK"), dos::kOk);  // the folder's path is asked
  ASSERT_EQ(files.ReleaseFile("T.CNF"), dos::kOk);
  const fs::path moved = folder.Path().string() + "-moved";
  // Moved back however the test ends, so that the folder goes with it.
  struct MovedBack {
    fs::path from, to;
    ~MovedBack() {
      std::error_code ignored;
      fs::rename(from, to, ignored);
    }
  } back{moved, folder.Path()};
  fs::rename(folder.Path(), moved);
  fs::create_symlink("T.CNF", moved / "T.BAK");
  EXPECT_EQ(files.PrepareBackup("T.CNF", "T.BAK"), dos::kAccessDenied) << "the backup is the file";
  EXPECT_EQ(files.ReleaseFile("T.CNF"), dos::kOk);
  fs::remove(moved / "T.BAK");
  int handle = -1;
  ASSERT_EQ(files.PrepareBackup("T.CNF", "T.BAK"), dos::kOk);
  ASSERT_EQ(files.CreateReplacement("T.CNF", handle), dos::kOk);
  ASSERT_EQ(files.WriteFile(handle, "v2"), dos::kOk);
  CommitKept kept;
  EXPECT_EQ(files.CommitReplacement(handle, kept), dos::kOk);
  EXPECT_EQ(files.ReleaseFile("T.CNF"), dos::kOk);
  EXPECT_EQ(ReadBytes(moved / "T.CNF"), "v2");
  EXPECT_EQ(ReadBytes(moved / "T.BAK"), "v1");
  EXPECT_EQ(HiddenEntries(moved), std::vector<std::string>());
}

// Where each service stands on each kind of link.
TEST_F(RewriteServices, ALinkIsFollowedInsideTheFolderAndRefusedOutOfIt) {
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
    int backupOver;  // real.dat's backup under that name
  };
  const Row rows[] = {
      {"a link out of the folder", "OUT.DAT", 5, 5, 5},
      {"a link that leads nowhere", "DANGLING.DAT", 5, 5, 5},
      {"a link inside the folder (to real.dat itself)", "IN.DAT", 0, 0, 5},
      {"a folder link out of the folder", "OUTDIR\\VICTIM.DAT", 5, 5, 5},
      {"a new file through a folder link out", "OUTDIR\\NEW.DAT", 5, 5, 5},
      {"a link out of the drive's folder", "C:\\UP.DAT", 5, 5, 5},
      // An older backup reached through a link inside is replaced at its
      // target by the commit, as the file itself is.
      {"a link inside the drive's folder", "C:\\DOWN.DAT", 0, 0, 0},
  };
  for (const Row& r : rows) {
    int handle = -1;
    EXPECT_EQ(files.OpenForReading(r.dosName, handle).Value(), r.read) << r.name << ": read";
    if (handle >= 0) static_cast<void>(files.CloseFile(handle));
    EXPECT_EQ(files.ClaimFile(r.dosName).Value(), r.create) << r.name << ": claim";
    static_cast<void>(files.ReleaseFile(r.dosName));
    std::string backup = std::string(r.dosName).substr(0, std::strlen(r.dosName) - 4) + ".BAK";
    EXPECT_EQ(files.PrepareBackup(r.dosName, backup).Value(), r.create == 0 ? 0 : 5) << r.name;
    static_cast<void>(files.ReleaseFile(r.dosName));
    EXPECT_EQ(files.PrepareBackup("real.dat", r.dosName).Value(), r.backupOver)
        << r.name << ": a backup over it";
    static_cast<void>(files.ReleaseFile("real.dat"));
    if (r.create != 0) {
      EXPECT_EQ(files.CreateForWriting(r.dosName, handle), dos::kAccessDenied)
          << r.name << ": create";
      EXPECT_EQ(files.CreateReplacement(r.dosName, handle), dos::kAccessDenied)
          << r.name << ": new version";
      EXPECT_EQ(files.DeleteFile(r.dosName), dos::kAccessDenied) << r.name << ": delete";
    }
  }
  EXPECT_EQ(SortedEntries(outside.Path()), std::vector<std::string>{"victim.dat"});
  EXPECT_EQ(outside.Read("victim.dat"), "outside");
  // Inside, a new version replaces the link's target, not the link.
  int handle = -1;
  ASSERT_EQ(files.CreateReplacement("IN.DAT", handle), dos::kOk);
  static_cast<void>(files.WriteFile(handle, "replaced"));
  CommitKept kept;
  EXPECT_EQ(files.CommitReplacement(handle, kept), dos::kOk);
  static_cast<void>(files.ReleaseFile("IN.DAT"));
  EXPECT_TRUE(fs::is_symlink(w / "IN.DAT"));
  EXPECT_EQ(folder.Read("real.dat"), "replaced");
  EXPECT_EQ(files.DeleteFile("IN.DAT"), dos::kOk) << "a link inside goes as a name";
  EXPECT_EQ(folder.Read("real.dat"), "replaced");
}

// S.DAT's rewrite begun, its new version holding `bytes`: its handle, or
// -1 when a service failed.
int RewriteBegun(LinuxFiles& files, std::string_view bytes) {
  int handle = -1;
  if (files.PrepareBackup("S.DAT", "S.BAK") != dos::kOk ||
      files.CreateReplacement("S.DAT", handle) != dos::kOk ||
      files.WriteFile(handle, bytes) != dos::kOk) {
    return -1;
  }
  return handle;
}

TEST_F(RewriteServices, AFaultsHandlerRemovesTheHiddenFilesAndNothingElse) {
  folder.Write("S.DAT", "previous");
  folder.Write("S.BAK", "older");
  int handle = RewriteBegun(files, "unfinished");
  ASSERT_GE(handle, 0);
  crash_restore::Run();
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"S.BAK", "S.DAT"}));
  EXPECT_EQ(folder.Read("S.DAT"), "previous");
  EXPECT_EQ(folder.Read("S.BAK"), "older");
  static_cast<void>(files.CloseFile(handle));
  EXPECT_EQ(files.ReleaseFile("S.DAT"), dos::kOk);

  // Once committed, the names are the versions they hold.
  handle = RewriteBegun(files, "new");
  ASSERT_GE(handle, 0);
  CommitKept kept;
  ASSERT_EQ(files.CommitReplacement(handle, kept), dos::kOk);
  crash_restore::Run();
  EXPECT_EQ(files.ReleaseFile("S.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"S.BAK", "S.DAT"}));
  EXPECT_EQ(folder.Read("S.BAK"), "previous");
  EXPECT_EQ(folder.Read("S.DAT"), "new");
}

}  // namespace

namespace {

// A fault after a commit whose backup kept its hidden name leaves that
// name, the previous version's only one, and the claim's name beside it,
// so that the next claim of the base puts the previous version in place.
TEST_F(RewriteServices, AFaultWithThePreviousVersionHiddenKeepsTheClaimsName) {
  folder.Write("S.DAT", "previous");
  folder.Write("S.BAK", "older");
  const int handle = RewriteBegun(files, "new");
  ASSERT_GE(handle, 0);
  CommitKept kept;
  {
    FailingCall<&syscalls::Table::renameat> second(2, EIO);
    FailingCall<&syscalls::Table::renameNoReplace> visible(1, EIO, -1);
    ASSERT_EQ(files.CommitReplacement(handle, kept), dos::kOk);
  }
  ASSERT_TRUE(kept.previousHidden);
  crash_restore::Run();
  EXPECT_EQ(HiddenEntries(folder.Path()),
            (std::vector<std::string>{".brindset.S.backup", ".brindset.S.claim"}));
  EXPECT_EQ(files.ReleaseFile("S.DAT"), dos::kOk);
  VirtualConsole next;
  ConsoleFiles nextRun(next);
  ASSERT_EQ(nextRun.ClaimFile("S.DAT"), dos::kOk);
  ASSERT_EQ(nextRun.ReleaseFile("S.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"S.BAK", "S.DAT"}));
  EXPECT_EQ(folder.Read("S.BAK"), "previous");
  EXPECT_EQ(folder.Read("S.DAT"), "new");
}

// A claim in another folder sweeps what a killed run of its base left
// there, and only that base's.
TEST_F(RewriteServices, AClaimSweepsItsBasesLeftoversInItsFolder) {
  fs::create_directory(folder.Path() / "SUB");
  folder.Write("SUB/A.DAT", "a");
  folder.Write("SUB/B.DAT", "b");
  for (const char* base : {"A", "B"}) {
    folder.Write(std::string("SUB/.brindset.") + base + ".new-version", "left by a killed run");
    folder.Write(std::string("SUB/.brindset.") + base + ".claim", "");
  }
  EXPECT_EQ(files.ClaimFile("SUB\\A.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path() / "SUB"),
            (std::vector<std::string>{".brindset.A.claim", ".brindset.B.claim",
                                      ".brindset.B.new-version", "A.DAT", "B.DAT"}));
  EXPECT_EQ(files.ReleaseFile("SUB\\A.DAT"), dos::kOk);
  EXPECT_EQ(
      SortedEntries(folder.Path() / "SUB"),
      (std::vector<std::string>{".brindset.B.claim", ".brindset.B.new-version", "A.DAT", "B.DAT"}));
}

// What no rename can replace is refused before anything is made for it: a
// name that is a folder, a file with the immutable attribute, whose backup
// is not made either, and any file of a folder that keeps its entries.
TEST_F(RewriteServices, ANameThatNoRenameCanReplaceIsRefusedAtTheStart) {
  fs::create_directory(folder.Path() / "DIRN.CNF");
  int handle = -1;
  EXPECT_EQ(files.CreateReplacement("DIRN.CNF", handle), dos::kAccessDenied) << "a folder";
  EXPECT_EQ(handle, -1);
  static_cast<void>(files.ReleaseFile("DIRN.CNF"));
  fs::create_directory(folder.Path() / "AP");
  folder.Write("AP/OLD.DAT", "kept");
  folder.Write("IM.DAT", "kept");
  if (!SetImmutable(folder.Path() / "IM.DAT", true) || !SetAppendOnly(folder.Path() / "AP", true)) {
    GTEST_SKIP() << "the immutable and append-only attributes cannot be set here";
  }
  EXPECT_EQ(files.PrepareBackup("IM.DAT", "IM.BAK"), dos::kAccessDenied)
      << "the backup of an immutable file";
  EXPECT_EQ(files.CreateReplacement("IM.DAT", handle), dos::kAccessDenied) << "its new version";
  static_cast<void>(files.ReleaseFile("IM.DAT"));
  EXPECT_EQ(files.CreateReplacement("AP\\OLD.DAT", handle), dos::kAccessDenied)
      << "in an append-only folder";
  static_cast<void>(files.ReleaseFile("AP\\OLD.DAT"));
  SetImmutable(folder.Path() / "IM.DAT", false);
  std::vector<std::string> left = SortedEntries(folder.Path() / "AP");
  SetAppendOnly(folder.Path() / "AP", false);
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"AP", "DIRN.CNF", "IM.DAT"}));
  // Not even the claim is made there: its file could never go again.
  EXPECT_EQ(left, std::vector<std::string>{"OLD.DAT"});
}

// What a rewrite found out about its folder and its file holds for that
// rewrite only: the next claim of the same services looks again.
TEST_F(RewriteServices, TheNextRewriteLooksAtItsFolderAgain) {
  fs::create_directory(folder.Path() / "AP");
  folder.Write("AP/OLD.DAT", "v1");
  folder.Write("IM.DAT", "v1");
  int handle = -1;
  ASSERT_EQ(files.PrepareBackup("AP\\OLD.DAT", "AP\\OLD.BAK"), dos::kOk);
  ASSERT_EQ(files.ReleaseFile("AP\\OLD.DAT"), dos::kOk);
  ASSERT_EQ(files.PrepareBackup("IM.DAT", "IM.BAK"), dos::kOk);
  ASSERT_EQ(files.ReleaseFile("IM.DAT"), dos::kOk);
  if (!SetAppendOnly(folder.Path() / "AP", true) || !SetImmutable(folder.Path() / "IM.DAT", true)) {
    SetAppendOnly(folder.Path() / "AP", false);
    GTEST_SKIP() << "the immutable and append-only attributes cannot be set here";
  }
  EXPECT_EQ(files.CreateReplacement("AP\\OLD.DAT", handle), dos::kAccessDenied)
      << "the folder, append-only now";
  static_cast<void>(files.ReleaseFile("AP\\OLD.DAT"));
  EXPECT_EQ(files.CreateReplacement("IM.DAT", handle), dos::kAccessDenied)
      << "the file, immutable now";
  static_cast<void>(files.ReleaseFile("IM.DAT"));
  SetAppendOnly(folder.Path() / "AP", false);
  SetImmutable(folder.Path() / "IM.DAT", false);
  // And back: nothing refused is remembered either.
  EXPECT_EQ(files.CreateReplacement("IM.DAT", handle), dos::kOk) << "the file, no longer immutable";
  EXPECT_EQ(files.ReleaseFile("IM.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"AP", "IM.DAT"}));
  EXPECT_EQ(SortedEntries(folder.Path() / "AP"), std::vector<std::string>{"OLD.DAT"});
}

// A run of one user that was killed does not block another user of a shared
// folder: its claim is readable by all, so the next run can take it over.
TEST_F(RewriteServices, AnotherUsersLeftoverIsNoClaim) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  fs::permissions(folder.Path(), fs::perms::all);
  if (std::string why = WhyNobodyCannotEnter(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  folder.Write("OLD.DAT", "old");
  fs::permissions(folder.Path() / "OLD.DAT", fs::perms(0666));
  int left = RunInChild([] {
    umask(077);
    VirtualConsole c;
    ConsoleFiles f(c);
    _exit(f.ClaimFile("OLD.DAT").Value());  // killed in effect: no release
    return 0;
  });
  ASSERT_EQ(left, 0);
  ASSERT_TRUE(folder.Exists(".brindset.OLD.claim"));
  int status = RunInChild([] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return kSkipped;
    VirtualConsole c;
    ConsoleFiles f(c);
    int code = f.ClaimFile("OLD.DAT").Value();
    if (f.ReleaseFile("OLD.DAT") != dos::kOk) return 99;
    return code;
  });
  if (status == kSkipped) GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(status, 0) << "the other user's claim";
  EXPECT_FALSE(folder.Exists(".brindset.OLD.claim"));
}

// What another user planted at a claim's name does not block the program
// for ever: a file nobody may read, a link and an empty folder give way.
TEST_F(RewriteServices, WhatIsPlantedAtAClaimsNameGivesWay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  fs::permissions(folder.Path(), fs::perms::all);
  if (std::string why = WhyNobodyCannotEnter(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  for (const char* name : {"P.DAT", "Q.DAT", "R.DAT"}) {
    folder.Write(name, "kept");
    fs::permissions(folder.Path() / name, fs::perms(0666));
  }
  folder.Write(".brindset.P.claim", "");
  fs::permissions(folder.Path() / ".brindset.P.claim", fs::perms::none);
  fs::create_directory(folder.Path() / ".brindset.Q.claim");
  fs::create_symlink("P.DAT", folder.Path() / ".brindset.R.claim");
  int status = RunInChild([] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return kSkipped;
    VirtualConsole c;
    ConsoleFiles f(c);
    for (const char* name : {"P.DAT", "Q.DAT", "R.DAT"}) {
      int code = f.ClaimFile(name).Value();
      if (code != 0) return code;
      if (f.ReleaseFile(name) != dos::kOk) return 99;
    }
    return 0;
  });
  if (status == kSkipped) GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(status, 0) << "each claim taken and given up";
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"P.DAT", "Q.DAT", "R.DAT"}));
  for (const char* name : {"P.DAT", "Q.DAT", "R.DAT"}) EXPECT_EQ(folder.Read(name), "kept") << name;
}

}  // namespace
