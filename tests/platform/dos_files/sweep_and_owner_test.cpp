// What a sweep must leave alone, one row of the table each: names of
// another shape than the program's own, what is not a regular file,
// another user's file, a running instance's files, the files of the base
// with no name (".CNF"). And what a new version takes from the old file:
// its mode, owner and group, or no more than it had where the owner
// cannot be kept; a file made new takes the umask's mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "platform/dos_files/file_claim.h"
#include "support/child_harness.h"
#include "support/claim_holder.h"
#include "support/console_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// ---- the sweep's negatives ----

struct Negative {
  const char* name;
  // Makes what must stay, in the working folder; false: cannot be made
  // here (the row skips).
  std::function<bool(TempFolder&)> make;
  // Compared before and after: what the row must keep.
  const char* entry;
  // A running instance holds this file's claim meanwhile and has made the
  // entry as its own (nullptr: none).
  const char* heldBy;
};

void PrintTo(const Negative& n, std::ostream* os) { *os << n.name; }

const char* const kHex = "0123456789abcdef";

std::string Hidden(const std::string& base, const std::string& suffix) {
  return ".brindset." + base + "." + kHex + suffix;
}

bool WriteRow(TempFolder& f, const std::string& name) {
  f.Write(name, "the operator's");
  return true;
}

std::string Seen(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "<gone>";
  if (S_ISLNK(st.st_mode)) return "-> " + fs::read_symlink(path).string();
  if (S_ISDIR(st.st_mode)) return "<folder>";
  if (S_ISFIFO(st.st_mode)) return "<fifo>";
  return ReadBytes(path) + " uid " + std::to_string(st.st_uid);
}

class SweepNegatives : public ::testing::TestWithParam<Negative> {
 protected:
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files{console};
};

TEST_P(SweepNegatives, IsLeftAsItIs) {
  const Negative& row = GetParam();
  folder.Write("A.DAT", "a");
  if (!row.make(folder)) GTEST_SKIP() << "cannot be made here";
  std::unique_ptr<ClaimHolder> holder;
  if (row.heldBy != nullptr) {
    holder = std::make_unique<ClaimHolder>(row.heldBy, std::vector<std::string>{row.entry});
    ASSERT_EQ(holder->claimCode, 0);
  }
  const std::string before = Seen(folder.Path() / row.entry);
  ASSERT_NE(before, "<gone>");
  files.SweepLeftovers();
  EXPECT_EQ(files.ClaimFile("A.DAT"), dos::kOk) << "a claim in the same folder sweeps it too";
  EXPECT_EQ(files.ReleaseFile("A.DAT"), dos::kOk);
  EXPECT_EQ(Seen(folder.Path() / row.entry), before);
  EXPECT_EQ(folder.Read("A.DAT"), "a");
  if (holder) holder->Kill();
  fs::remove_all(folder.Path() / row.entry);
  fs::remove(folder.Path() / ".brindset..claim");
}

const Negative kNegatives[] = {
    {"NotesBak", [](TempFolder& f) { return WriteRow(f, ".brindset.NOTES.bak"); },
     ".brindset.NOTES.bak", nullptr},
    {"TodoNew", [](TempFolder& f) { return WriteRow(f, ".brindset.TODO.new"); },
     ".brindset.TODO.new", nullptr},
    {"OldNotesBak", [](TempFolder& f) { return WriteRow(f, ".brindset.OLD.notes.bak"); },
     ".brindset.OLD.notes.bak", nullptr},
    {"OlderReleaseName", [](TempFolder& f) { return WriteRow(f, ".brindset.OLD.DAT.new"); },
     ".brindset.OLD.DAT.new", nullptr},
    {"LowerCaseBase", [](TempFolder& f) { return WriteRow(f, Hidden("old", ".bak")); },
     ".brindset.old.0123456789abcdef.bak", nullptr},
    {"FifteenDigits",
     [](TempFolder& f) { return WriteRow(f, ".brindset.OLD.0123456789abcde.bak"); },
     ".brindset.OLD.0123456789abcde.bak", nullptr},
    {"SeventeenDigits",
     [](TempFolder& f) { return WriteRow(f, ".brindset.OLD.0123456789abcdef0.bak"); },
     ".brindset.OLD.0123456789abcdef0.bak", nullptr},
    {"NoDotBeforeThePart",
     [](TempFolder& f) { return WriteRow(f, ".brindset.OLDERX0123456789abcdef.bak"); },
     ".brindset.OLDERX0123456789abcdef.bak", nullptr},
    {"AnotherEnd", [](TempFolder& f) { return WriteRow(f, ".brindset.OLD.0123456789abcdef.txt"); },
     ".brindset.OLD.0123456789abcdef.txt", nullptr},
    {"UpperCaseHex",
     [](TempFolder& f) { return WriteRow(f, ".brindset.OLD.0123456789ABCDEF.new"); },
     ".brindset.OLD.0123456789ABCDEF.new", nullptr},
    {"SysopNotesBak", [](TempFolder& f) { return WriteRow(f, "sysop-notes.bak"); },
     "sysop-notes.bak", nullptr},
    {"AnOperatorsNameOfTheSameEnd",
     [](TempFolder& f) { return WriteRow(f, "SYSOP-NOTES.OLD.0123456789abcdef.bak"); },
     "SYSOP-NOTES.OLD.0123456789abcdef.bak", nullptr},
    {"AFolder",
     [](TempFolder& f) { return fs::create_directory(f.Path() / Hidden("OLD", ".new")); },
     ".brindset.OLD.0123456789abcdef.new", nullptr},
    {"ASymlink",
     [](TempFolder& f) {
       fs::create_symlink("A.DAT", f.Path() / Hidden("OLD", ".bak"));
       return true;
     },
     ".brindset.OLD.0123456789abcdef.bak", nullptr},
    {"AFifo",
     [](TempFolder& f) { return mkfifo((f.Path() / Hidden("OLD", ".new")).c_str(), 0644) == 0; },
     ".brindset.OLD.0123456789abcdef.new", nullptr},
    {"AnotherUsersFile",
     [](TempFolder& f) {
       WriteRow(f, Hidden("OLD", ".new"));
       return geteuid() == 0 &&
              chown((f.Path() / Hidden("OLD", ".new")).c_str(), kNobody, kNobody) == 0;
     },
     ".brindset.OLD.0123456789abcdef.new", nullptr},
    {"AnotherUsersBackupWithASecondName",
     [](TempFolder& f) {
       WriteRow(f, "THEIRS.DAT");
       fs::create_hard_link(f.Path() / "THEIRS.DAT", f.Path() / Hidden("OLD", ".bak"));
       return geteuid() == 0 && chown((f.Path() / "THEIRS.DAT").c_str(), kNobody, kNobody) == 0;
     },
     ".brindset.OLD.0123456789abcdef.bak", nullptr},
    {"ALiveInstancesNewVersion", [](TempFolder&) { return true; },
     ".brindset.LIVE.0123456789abcdef.new", "LIVE.DAT"},
    {"ALiveInstancesBackup", [](TempFolder&) { return true; },
     ".brindset.LIVE.0123456789abcdef.bak", "LIVE.DAT"},
    {"TheEmptyBaseOfDotCnf",
     [](TempFolder& f) {
       f.Write(".CNF", "the configuration");
       return true;
     },
     ".brindset..0123456789abcdef.new", ".CNF"},
};

INSTANTIATE_TEST_SUITE_P(Table, SweepNegatives, ::testing::ValuesIn(kNegatives),
                         [](const auto& info) { return std::string(info.param.name); });

// The names the program makes, and names that only look like them.
TEST(HiddenNames, OnlyTheExactShapeIsTheProgramsOwn) {
  struct Row {
    const char* entry;
    bool own;
  };
  const Row rows[] = {
      {".brindset.OLD.0123456789abcdef.new", true},
      {".brindset.OLD.0123456789abcdef.bak", true},
      {".brindset..0123456789abcdef.bak", true},
      {"x.brindset.OLD.0123456789abcdef.bak", false},
      {"SYSOP-NOTES.OLD.0123456789abcdef.bak", false},
      {".brindset.OLD.0123456789abcdef.old", false},
      {".brindset.NOTES.bak", false},
      {".brindset.OLD.notes.bak", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(fileclaim::ParseHiddenName(r.entry).has_value(), r.own) << r.entry;
  }
}

// The base with no name is swept as any other once nobody holds it.
TEST(SweepPositives, TheEmptyBaseIsABaseLikeAnyOther) {
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files(console);
  folder.Write(".CNF", "the configuration");
  folder.Write(Hidden("", ".new"), "left by a killed run");
  files.SweepLeftovers();
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{".CNF"});
}

// ---- the new version's owner, group and mode ----

struct OwnerRow {
  const char* name;
  bool exists;  // the file is there before (else made new)
  mode_t mode;  // its mode before
  uid_t uid;    // and owner (root's rows)
  gid_t gid;
  mode_t mask;      // the umask of the run
  mode_t expected;  // the new version's mode
};

void PrintTo(const OwnerRow& r, std::ostream* os) { *os << r.name; }

class NewVersionOwner : public ::testing::TestWithParam<OwnerRow> {
 protected:
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files{console};
};

TEST_P(NewVersionOwner, IsTheOldFilesTwin) {
  const OwnerRow& row = GetParam();
  if (geteuid() != 0 && (row.uid != 0 || row.gid != 0)) GTEST_SKIP() << "needs root to chown";
  const uid_t uid = geteuid() == 0 ? row.uid : geteuid();
  const gid_t gid = geteuid() == 0 ? row.gid : getegid();
  const fs::path path = folder.Path() / "F.DAT";
  if (row.exists) {
    folder.Write("F.DAT", "v1");
    ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
  }
  const mode_t previous = umask(row.mask);
  int handle = -1;
  int created = files.CreateReplacement("F.DAT", handle).Value();
  int written = created == 0 ? files.WriteFile(handle, "v2").Value() : -1;
  CommitKept kept;
  int committed = created == 0 ? files.CommitReplacement(handle, kept).Value() : -1;
  umask(previous);
  EXPECT_EQ(committed, 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(files.ReleaseFile("F.DAT"), dos::kOk);
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, row.expected);
  if (row.exists) {
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
  } else {
    EXPECT_EQ(st.st_uid, geteuid());
  }
  EXPECT_FALSE(kept.ownerChanged);
  EXPECT_EQ(folder.Read("F.DAT"), "v2");
}

const OwnerRow kOwnerRows[] = {
    {"Private0600", true, 0600, 0, 0, 022, 0600},
    {"Group0640OfAnotherGroup", true, 0640, 0, kNobody, 022, 0640},
    {"AnotherUsersFile", true, 0644, 1000, 1000, 022, 0644},
    {"AnOldFileUnderUmask077", true, 0664, 0, 0, 077, 0664},
    {"ANewFileUnderUmask077", false, 0, 0, 0, 077, 0600},
    {"ANewFileUnderUmask022", false, 0, 0, 0, 022, 0644},
};

INSTANTIATE_TEST_SUITE_P(Table, NewVersionOwner, ::testing::ValuesIn(kOwnerRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A user who may write another user's folder but cannot give a file away:
// the new version is theirs, its group's bits go with the group, and the
// commit says so.
TEST(NewVersionOwner, WhereTheOwnerCannotBeKeptTheModeIsNoWider) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  TempFolder folder;
  fs::permissions(folder.Path(), fs::perms::all);
  if (std::string why = WhyNobodyCannotEnter(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  folder.Write("F.DAT", "v1");
  ASSERT_EQ(chmod((folder.Path() / "F.DAT").c_str(), 0664), 0);
  const int status = RunInChild([] {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return kSkipped;
    VirtualConsole c;
    ConsoleFiles f(c);
    int handle = -1;
    if (f.CreateReplacement("F.DAT", handle) != dos::kOk || f.WriteFile(handle, "v2") != dos::kOk)
      return 1;
    CommitKept kept;
    if (f.CommitReplacement(handle, kept) != dos::kOk || f.ReleaseFile("F.DAT") != dos::kOk)
      return 2;
    const bool told = kept.ownerChanged && kept.oldUid == 0 && kept.oldGid == 0 &&
                      kept.uid == kNobody && kept.gid == kNobody && kept.mode == 0604;
    return told ? 0 : 3;
  });
  if (status == kSkipped) GTEST_SKIP() << "cannot become another user";
  ASSERT_EQ(status, 0);
  struct stat st {};
  ASSERT_EQ(lstat((folder.Path() / "F.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0604u) << "no more than the others could before";
  EXPECT_EQ(folder.Read("F.DAT"), "v2");
}

}  // namespace
