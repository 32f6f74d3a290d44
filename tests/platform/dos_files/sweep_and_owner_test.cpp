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

// The claim of a base sweeps what a killed run of that base left: a claim
// file is left there as a kill leaves it, so that the sweep runs.
struct Negative {
  const char* name;
  // Makes what must stay, in the working folder; false: cannot be made
  // here (the row skips).
  std::function<bool(TempFolder&)> make;
  // Compared before and after: what the row must keep.
  const char* entry;
  // A running instance holds this file's claim meanwhile and has made the
  // entry as its own (nullptr: none, and A.DAT is claimed).
  const char* heldBy;
};

void PrintTo(const Negative& n, std::ostream* os) { *os << n.name; }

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
  const std::string claimed = row.heldBy != nullptr ? row.heldBy : "A.DAT";
  const std::string claim = fileclaim::ClaimName(fileclaim::BaseOfFile(claimed));
  if (row.heldBy != nullptr) {
    holder = std::make_unique<ClaimHolder>(row.heldBy, std::vector<std::string>{row.entry});
    ASSERT_EQ(holder->claimCode, 0);
  } else {
    folder.Write(claim, "");  // left by a killed run
  }
  const std::string before = Seen(folder.Path() / row.entry);
  ASSERT_NE(before, "<gone>");
  EXPECT_EQ(files.ClaimFile(claimed), row.heldBy != nullptr ? dos::kSharingViolation : dos::kOk);
  EXPECT_EQ(files.ReleaseFile(claimed), dos::kOk);
  EXPECT_EQ(Seen(folder.Path() / row.entry), before);
  EXPECT_EQ(folder.Read("A.DAT"), "a");
  if (holder) holder->Kill();
  fs::remove_all(folder.Path() / row.entry);
  fs::remove(folder.Path() / claim);
}

const Negative kNegatives[] = {
    {"NotesBak", [](TempFolder& f) { return WriteRow(f, ".brindset.A.bak"); }, ".brindset.A.bak",
     nullptr},
    {"TodoNew", [](TempFolder& f) { return WriteRow(f, ".brindset.A.new"); }, ".brindset.A.new",
     nullptr},
    {"OldNotesBackup", [](TempFolder& f) { return WriteRow(f, ".brindset.A.notes.backup"); },
     ".brindset.A.notes.backup", nullptr},
    {"AnEarlierBuildsRandomName",
     [](TempFolder& f) { return WriteRow(f, ".brindset.A.0123456789abcdef.new"); },
     ".brindset.A.0123456789abcdef.new", nullptr},
    {"LowerCaseBase", [](TempFolder& f) { return WriteRow(f, ".brindset.a.new-version"); },
     ".brindset.a.new-version", nullptr},
    {"AnotherEnd", [](TempFolder& f) { return WriteRow(f, ".brindset.A.new-version.txt"); },
     ".brindset.A.new-version.txt", nullptr},
    {"UpperCaseEnd", [](TempFolder& f) { return WriteRow(f, ".brindset.A.NEW-VERSION"); },
     ".brindset.A.NEW-VERSION", nullptr},
    {"SysopNotesBak", [](TempFolder& f) { return WriteRow(f, "sysop-notes.bak"); },
     "sysop-notes.bak", nullptr},
    {"AnOperatorsNameOfTheSameEnd",
     [](TempFolder& f) { return WriteRow(f, "SYSOP-NOTES.A.backup"); }, "SYSOP-NOTES.A.backup",
     nullptr},
    {"AnotherBasesLeftover", [](TempFolder& f) { return WriteRow(f, ".brindset.B.new-version"); },
     ".brindset.B.new-version", nullptr},
    {"AFolder",
     [](TempFolder& f) { return fs::create_directory(f.Path() / ".brindset.A.new-version"); },
     ".brindset.A.new-version", nullptr},
    {"ASymlink",
     [](TempFolder& f) {
       fs::create_symlink("A.DAT", f.Path() / ".brindset.A.backup");
       return true;
     },
     ".brindset.A.backup", nullptr},
    {"AFifo",
     [](TempFolder& f) {
       return mkfifo((f.Path() / ".brindset.A.new-version").c_str(), 0644) == 0;
     },
     ".brindset.A.new-version", nullptr},
    {"AnotherUsersFile",
     [](TempFolder& f) {
       WriteRow(f, ".brindset.A.new-version");
       return geteuid() == 0 &&
              chown((f.Path() / ".brindset.A.new-version").c_str(), kNobody, kNobody) == 0;
     },
     ".brindset.A.new-version", nullptr},
    {"AnotherUsersBackupWithASecondName",
     [](TempFolder& f) {
       WriteRow(f, "THEIRS.DAT");
       fs::create_hard_link(f.Path() / "THEIRS.DAT", f.Path() / ".brindset.A.backup");
       return geteuid() == 0 && chown((f.Path() / "THEIRS.DAT").c_str(), kNobody, kNobody) == 0;
     },
     ".brindset.A.backup", nullptr},
    {"ALiveInstancesNewVersion", [](TempFolder&) { return true; }, ".brindset.A.new-version",
     "A.DAT"},
    {"ALiveInstancesBackup", [](TempFolder&) { return true; }, ".brindset.A.backup", "A.DAT"},
    {"TheEmptyBaseOfDotCnf",
     [](TempFolder& f) {
       f.Write(".CNF", "the configuration");
       return true;
     },
     ".brindset..new-version", ".CNF"},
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
      {".brindset.OLD.new-version", true},
      {".brindset.OLD.backup", true},
      {".brindset..backup", true},
      {".brindset.A.B.backup", true},
      {"x.brindset.OLD.backup", false},
      {"SYSOP-NOTES.OLD.backup", false},
      {".brindset.OLD.0123456789abcdef.bak", false},
      {".brindset.NOTES.bak", false},
      {".brindset.OLD.notes.backup", false},
      {".brindset.backup", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(fileclaim::ParseHiddenName(r.entry).has_value(), r.own) << r.entry;
  }
}

// The base with no name is swept as any other once nobody holds it, and
// only where a claim's name tells that a run was killed.
TEST(SweepPositives, TheEmptyBaseIsABaseLikeAnyOther) {
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files(console);
  folder.Write(".CNF", "the configuration");
  folder.Write(".brindset..new-version", "left by a killed run");
  folder.Write(".brindset..claim", "");
  ASSERT_EQ(files.ClaimFile(".CNF"), dos::kOk);
  ASSERT_EQ(files.ReleaseFile(".CNF"), dos::kOk);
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
