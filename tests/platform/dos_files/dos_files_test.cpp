// The DOS file services on real files in a temporary folder: DOS names
// (case, "\", drive letters), the search with its attribute mask, and the
// DOS result codes of every operation, failures included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/linux_files.h"
#include "platform/dos_files/system_result.h"
#include "support/child_harness.h"
#include "support/console_files.h"
#include "support/test_support.h"

namespace {

// A code is no number: an int becomes one, and one becomes an int, only
// when asked to.
static_assert(!std::is_convertible_v<int, DosCode>);
static_assert(!std::is_convertible_v<DosCode, int>);
static_assert(std::is_constructible_v<DosCode, int>);

namespace fs = std::filesystem;

// The code starts at -1, which is no DOS code, so a result that was never filled in cannot pass
// for success.
struct ReadResult {
  int code = -1;
  std::string bytes;
};

ReadResult ReadWhole(DosFiles& p, std::string_view name) {
  ReadResult r;
  int handle = -1;
  r.code = p.OpenForReading(name, handle).Value();
  if (r.code != 0) return r;
  char buffer[64];
  int got = 0;
  while (p.ReadFile(handle, buffer, sizeof buffer, got) == dos::kOk && got > 0)
    r.bytes.append(buffer, got);
  static_cast<void>(p.CloseFile(handle));
  return r;
}

int WriteWhole(DosFiles& p, std::string_view name, std::string_view bytes) {
  int handle = -1;
  int code = p.CreateForWriting(name, handle).Value();
  if (code != 0) return code;
  code = p.WriteFile(handle, bytes).Value();
  static_cast<void>(p.CloseFile(handle));
  return code;
}

// The checks a child makes: the number of the first that fails, 0 if none.
struct Check {
  const char* name;
  // Run later than it is built, in the child, so whatever it captures by reference must still
  // exist then.
  std::function<int()> run;
  int expected;
};
// Counts from 1 because the result becomes the child's exit status, where 0 means that all checks
// passed. If the third check is the first to fail, the result is 3 and the checks after it do not
// run.
int FirstFailing(const std::vector<Check>& checks) {
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (checks[i].run() != checks[i].expected) return static_cast<int>(i + 1);
  }
  return 0;
}
// Turns a status from FirstFailing back into a name: 3 gives checks[2]. A status outside the list,
// such as one from a child that ended another way, is given as a number.
std::string CheckName(const std::vector<Check>& checks, int status) {
  if (status >= 1 && status <= static_cast<int>(checks.size())) return checks[status - 1].name;
  return "child status " + std::to_string(status);
}

// The order of the members matters: the services are built on the console and so come after it.
// They are also destroyed before it, and the folder goes last, once nothing works in it any more.
class DosFileServices : public ::testing::Test {
 protected:
  // Also the working directory for the length of the test, which is why bare DOS names such as
  // BASIC.DAT are found in it.
  TempFolder folder;
  VirtualConsole console;
  ConsoleFiles files{console};

  // Makes the missing parents too, so "sub/dir" needs no earlier call for "sub".
  void Folder(const std::string& name) const { fs::create_directories(folder.Path() / name); }
};

TEST(DosPattern, StarAnyRunQuestionOneCharacterLettersInEitherCase) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A pattern must cover the whole name, so "*.DAT" does not match X.DAT.BAK. "*.*" matches README
  // although it has no dot, as in DOS, while each question mark stands for exactly one character:
  // "B?SIC.DAT" does not match BSIC.DAT.
  const Row rows[] = {
      {"B?SIC.DAT", "basic.dat", true}, {"B?SIC.DAT", "BSIC.DAT", false},
      {"*.DAT", "x.dat", true},         {"*.DAT", "X.DAT.BAK", false},
      {"*A*", "BASIC", true},           {"A*", "BA", false},
      {"*.*", "README", true},          {"X*.*", "XFILE", true},
      {"X*.*", "YFILE", false},         {"??", "ABC", false},
      {"*", "anything.at.all", true},   {"A*B*C", "AxxBxxBxxC", true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(dospath::MatchesDosPattern(r.pattern, r.name), r.matches)
        << r.pattern << " against " << r.name;
  }
}

// Each part of a name is found as given, else in capitals, else in small
// letters, each form by its own look: an entry in any other mixture of
// cases is not found, which a listing of the folder would find.
TEST_F(DosFileServices, NamesAreFoundAsGivenInCapitalsOrSmallLettersAndResultsAreDosCodes) {
  folder.Write("basic.dat", "lower");
  folder.Write("Mixed.DAT", "mixed");
  folder.Write("MIXED.DAT", "upper");
  folder.Write("Only.Mixed", "only mixed");
  folder.Write("both.dat", "small");
  folder.Write("BOTH.DAT", "capitals");
  Folder("sub/dir");
  folder.Write("sub/dir/file.txt", "deep");
  Folder("MiXeD");
  folder.Write("MiXeD/in.txt", "in a mixed folder");
  Folder("srv/pcb/gen");
  folder.Write("srv/pcb/gen/q1", "drive");
  folder.Write("srv/top.txt", "top");
  Folder("adir");
  ASSERT_EQ(mkfifo((folder.Path() / "pipe.dat").c_str(), 0644), 0);
  console.SetEnv("BRINDSET_DRIVE_C", (folder.Path() / "srv").string() + "/");
  console.SetEnv("BRINDSET_DRIVE_E", (folder.Path() / "no-such-folder").string());

  struct Row {
    const char* name;
    std::string dosName;
    int code;
    const char* bytes;
  };
  const std::vector<Row> rows = {
      {"exact name", "basic.dat", 0, "lower"},
      {"found in small letters", "BASIC.DAT", 0, "lower"},
      {"exact match first", "MIXED.DAT", 0, "upper"},
      {"exact match first, other case", "Mixed.DAT", 0, "mixed"},
      {"no exact match: found in capitals", "mixed.dat", 0, "upper"},
      {"capitals before small letters", "Both.Dat", 0, "capitals"},
      {"another mixture of cases is not found", "ONLY.MIXED", 2, ""},
      {"the mixture as given is found", "Only.Mixed", 0, "only mixed"},
      {"a folder in another mixture of cases is path not found", "MIXED\\IN.TXT", 3, ""},
      {"a folder found as given", "MiXeD\\in.txt", 0, "in a mixed folder"},
      {"backslash folders, each found in small letters", "SUB\\DIR\\FILE.TXT", 0, "deep"},
      {"slash folders", "sub/dir/FILE.TXT", 0, "deep"},
      {"a missing folder is path not found", "SUB\\NOPE\\FILE.TXT", 3, ""},
      {"a missing file is file not found", "SUB\\DIR\\NOPE.TXT", 2, ""},
      {"a file used as a folder", "BASIC.DAT\\X", 3, ""},
      {"a folder where a file is meant", "ADIR", 5, ""},
      {"a pipe is no text file", "PIPE.DAT", 5, ""},
      {"a mapped drive", "C:\\PCB\\GEN\\Q1", 0, "drive"},
      {"a mapped drive, small letter, no root", "c:pcb\\gen\\q1", 0, "drive"},
      {"\"..\" never climbs above the drive's folder", "C:\\..\\..\\TOP.TXT", 0, "top"},
      {"\"..\" takes back a folder", "SUB\\..\\BASIC.DAT", 0, "lower"},
      {"an unmapped drive", "D:\\BASIC.DAT", 3, ""},
      {"a drive whose folder is missing", "E:\\BASIC.DAT", 3, ""},
      {"wildcards name no file", "B*.DAT", 3, ""},
      {"a name that ends with a separator", "SUB\\", 3, ""},
      {"an empty name", "", 2, ""},
      {"a NUL byte does not cut the name", std::string("BASIC.DAT\0X", 11), 3, ""},
  };
  for (const Row& r : rows) {
    ReadResult got = ReadWhole(files, r.dosName);
    EXPECT_EQ(got.code, r.code) << r.name;
    EXPECT_EQ(got.bytes, r.bytes) << r.name;
  }
}

TEST_F(DosFileServices, SearchFindsRegularFilesOnlyWithMask33) {
  folder.Write("basic.dat", "x");
  folder.Write("README", "x");
  folder.Write(".hidden", "x");
  Folder("adir");
  Folder(".hdir");
  folder.Write(".hdir/inner.dat", "x");
  Folder("sub");
  folder.Write("sub/x.cnf", "x");
  ASSERT_EQ(mkfifo((folder.Path() / "pipe.dat").c_str(), 0644), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The socket's address has room for a short path only (108 bytes on Linux), so it is bound by
  // its bare name. That works because the temporary folder is the working directory.
  std::strcpy(addr.sun_path, "sock.dat");
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The target is a regular file in the same folder, so the link counts as one: LINK.DAT is found
  // with mask 33.
  fs::create_symlink("basic.dat", folder.Path() / "link.dat");

  struct Row {
    const char* name;
    int mask;
    bool found;
  };
  // Adding 16 to the mask lets folders match, and adding 2 lets names with a leading dot match.
  // The dot counts only in the last part of the name: ".HDIR\INNER.DAT" is found with 33 although
  // its folder is hidden. Patterns such as "P*" and "S*.DAT" have only the pipe or the socket to
  // match, so they must find nothing.
  const Row rows[] = {
      {"BASIC.DAT", 33, true},   {"basic.dat", 33, true},
      {"ADIR", 33, false},       {"ADIR", 33 | 16, true},
      {".HIDDEN", 33, false},    {".hidden", 33, false},
      {".hidden", 33 | 2, true}, {".HDIR", 33, false},
      {"*IDDEN", 33, false},     {".HDIR\\INNER.DAT", 33, true},
      {"B*.DAT", 33, true},      {"b?sic.DAT", 33, true},
      {"B?IC.DAT", 33, false},   {"*.CNF", 33, false},
      {"SUB\\*.CNF", 33, true},  {"*.*", 33, true},
      {"READ*.*", 33, true},     {"PIPE.DAT", 33, false},
      {"SOCK.DAT", 33, false},   {"P*", 33, false},
      {"S*.DAT", 33, false},     {"LINK.DAT", 33, true},
      {"NOSUCH.*", 33, false},   {"NOPE\\*.*", 33, false},
      {"D:*.*", 33, false},      {"SUB\\", 33, false},
      {"", 33, false},
  };
  for (const Row& r : rows) {
    // Compares only found or not found; which code a failed search gives is not checked here.
    EXPECT_EQ(files.FindFirst(r.name, r.mask) == dos::kOk, r.found) << r.name << " mask " << r.mask;
  }
  close(sock);
}

TEST_F(DosFileServices, ACreatedFileTakesTheNameOfAnExistingOneOrTheNameAsHeld) {
  folder.Write("basic.dat", "old contents");
  // The existing entry is found in its other case and keeps its spelling, so the folder must not
  // end up with both basic.dat and BASIC.DAT.
  EXPECT_EQ(WriteWhole(files, "BASIC.DAT", "new"), 0);
  EXPECT_EQ(WriteWhole(files, "NEW.DAT", "fresh"), 0);
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"NEW.DAT", "basic.dat"}));
  EXPECT_EQ(folder.Read("basic.dat"), "new") << "emptied, then written";
  EXPECT_EQ(folder.Read("NEW.DAT"), "fresh");
}

TEST_F(DosFileServices, ANewNameIsStoredInCapitalsAndANewVersionTakesTheExistingName) {
  folder.Write("basic.dat", "script");
  EXPECT_EQ(WriteWhole(files, "new.dat", "fresh"), 0) << "a new name";
  int handle = -1;
  ASSERT_EQ(files.CreateReplacement("BASIC.DAT", handle), dos::kOk);
  EXPECT_EQ(files.WriteFile(handle, "reviewed"), dos::kOk);
  EXPECT_EQ(folder.Read("basic.dat"), "script") << "the name holds the previous version";
  EXPECT_EQ(files.FindFirst("*.*", 33 | 2), dos::kOk);
  CommitKept kept;
  EXPECT_EQ(files.CommitReplacement(handle, kept), dos::kOk);
  EXPECT_EQ(files.ReleaseFile("BASIC.DAT"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"NEW.DAT", "basic.dat"}));
  EXPECT_EQ(folder.Read("basic.dat"), "reviewed");
}

TEST_F(DosFileServices, CreatingRefusesWhatIsNoFileAndLeavesItAlone) {
  Folder("adir");
  folder.Write("adir/inside", "kept");
  ASSERT_EQ(mkfifo((folder.Path() / "pipe.dat").c_str(), 0644), 0);
  struct Row {
    const char* name;
    const char* dosName;
    int code;
  };
  const Row rows[] = {
      {"a folder", "ADIR", 5},
      {"a pipe (and no wait for a reader)", "PIPE.DAT", 5},
      {"a missing folder", "NOPE\\NEW.DAT", 3},
      {"an unmapped drive", "Q:NEW.DAT", 3},
      {"wildcards", "NEW*.DAT", 3},
  };
  for (const Row& r : rows) {
    int handle = -1;
    EXPECT_EQ(files.CreateForWriting(r.dosName, handle).Value(), r.code) << r.name;
    EXPECT_EQ(handle, -1) << r.name;
  }
  EXPECT_EQ(SortedEntries(folder.Path()), (std::vector<std::string>{"adir", "pipe.dat"}));
  EXPECT_EQ(folder.Read("adir/inside"), "kept");
}

TEST_F(DosFileServices, AReadOnlyFileCanBeBackedUpButNotDeletedOrEmptied) {
  // As DOS keeps a file with the read-only attribute, also for root.
  folder.Write("KEEP.BAK", "kept");
  std::filesystem::permissions(folder.Path() / "KEEP.BAK", std::filesystem::perms(0444));
  EXPECT_EQ(files.DeleteFile("KEEP.BAK"), dos::kAccessDenied) << "delete";
  int handle = -1;
  EXPECT_EQ(files.CreateForWriting("keep.bak", handle), dos::kAccessDenied) << "create over it";
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(folder.Read("KEEP.BAK"), "kept");
  EXPECT_EQ(files.PrepareBackup("KEEP.BAK", "MOVED.BAK"), dos::kOk) << "a backup";
  EXPECT_EQ(ReadWhole(files, "MOVED.BAK").bytes, "kept") << "the backup as it waits";
  EXPECT_EQ(files.ReleaseFile("KEEP.BAK"), dos::kOk);
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"KEEP.BAK"});
  EXPECT_EQ(folder.Read("KEEP.BAK"), "kept");
}

TEST_F(DosFileServices, CreatedFilesHaveMode0666LessTheUmaskAndHandlesCloseOnExec) {
  struct Row {
    mode_t mask;
    mode_t mode;
  };
  for (Row r : {Row{0, 0666}, Row{002, 0664}, Row{077, 0600}}) {
    mode_t previous = umask(r.mask);
    int handle = -1;
    int code = files.CreateForWriting("MODE.DAT", handle).Value();
    umask(previous);
    ASSERT_EQ(code, 0) << "umask " << r.mask;
    EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0) << "umask " << r.mask;
    static_cast<void>(files.CloseFile(handle));
    EXPECT_EQ(fs::status(folder.Path() / "MODE.DAT").permissions(), fs::perms(r.mode))
        << "umask " << r.mask;
    EXPECT_EQ(files.DeleteFile("MODE.DAT"), dos::kOk);
  }
  folder.Write("READ.DAT", "x");
  int handle = -1;
  ASSERT_EQ(files.OpenForReading("READ.DAT", handle), dos::kOk);
  EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0) << "read handle";
  static_cast<void>(files.CloseFile(handle));
}

// A folder that other users may search but not read: a name in it is still
// found, in small letters here, by looking at that name; a listing of the
// folder, which that user may not make, would find nothing.
TEST_F(DosFileServices, ANameIsFoundInAFolderThatCannotBeListed) {
  Folder("closed");
  folder.Write("closed/file.dat", "found by its name");
  fs::permissions(folder.Path(), fs::perms(0755));
  fs::permissions(folder.Path() / "closed", fs::perms(0711));
  const ChildResult child = RunObserved([] {
    BecomeNobody();
    VirtualConsole c;
    ConsoleFiles cf(c);
    const ReadResult got = ReadWhole(cf, "CLOSED\\FILE.DAT");
    Observation o;
    o.status = got.code;
    o.message = got.bytes;
    return o;
  });
  if (child.exitStatus == kSkipped) GTEST_SKIP() << child.reply;
  ASSERT_EQ(child.exitStatus, 0) << child.reply;
  const Observation o = Decode(child.reply);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.message, "found by its name");
}

TEST_F(DosFileServices, ABackupFindsTheFileAndTouchesNoOtherBeforeTheCommit) {
  struct Row {
    const char* name;
    const char* from;
    const char* to;
    int code;
    std::vector<std::string> after;
  };
  const std::vector<Row> rows = {
      {"found in small letters, new name as held",
       "BASIC.DAT",
       "BASIC.BAK",
       0,
       {"basic.dat", "x.bak"}},
      {"an existing older backup in small letters",
       "BASIC.DAT",
       "X.BAK",
       0,
       {"basic.dat", "x.bak"}},
      {"an existing older backup", "BASIC.DAT", "x.bak", 0, {"basic.dat", "x.bak"}},
      {"the same file in another case", "basic.dat", "BASIC.DAT", 5, {"basic.dat", "x.bak"}},
      {"a missing file", "NOSUCH.DAT", "NEW.DAT", 2, {"basic.dat", "x.bak"}},
      {"into a missing folder", "BASIC.DAT", "NOPE\\BASIC.BAK", 3, {"basic.dat", "x.bak"}},
      {"from a missing folder", "NOPE\\BASIC.DAT", "BASIC.BAK", 3, {"basic.dat", "x.bak"}},
      {"wildcards", "B*.DAT", "BASIC.BAK", 3, {"basic.dat", "x.bak"}},
  };
  for (const Row& r : rows) {
    TempFolder rowFolder;
    rowFolder.Write("basic.dat", "script");
    rowFolder.Write("x.bak", "older");
    EXPECT_EQ(files.PrepareBackup(r.from, r.to).Value(), r.code) << r.name;
    if (r.code == 0) {
      EXPECT_EQ(ReadWhole(files, r.to).bytes, "script") << r.name;
    }
    EXPECT_EQ(files.ReleaseFile(r.from), dos::kOk) << r.name;
    EXPECT_EQ(SortedEntries(rowFolder.Path()), r.after) << r.name;
    EXPECT_EQ(rowFolder.Read("x.bak"), "older") << r.name;
    EXPECT_EQ(rowFolder.Read("basic.dat"), "script") << r.name;
  }
}

TEST_F(DosFileServices, DeleteFindsTheFileAndRefusesFoldersAndPatterns) {
  struct Row {
    const char* name;
    const char* dosName;
    int code;
    std::vector<std::string> after;
  };
  const std::vector<Row> rows = {
      {"found in small letters", "BASIC.DAT", 0, {"MIXED.DAT", "Mixed.DAT", "adir"}},
      {"exact match first", "Mixed.DAT", 0, {"MIXED.DAT", "adir", "basic.dat"}},
      {"a missing file", "NOSUCH.DAT", 2, {"MIXED.DAT", "Mixed.DAT", "adir", "basic.dat"}},
      {"a folder", "ADIR", 5, {"MIXED.DAT", "Mixed.DAT", "adir", "basic.dat"}},
      {"a missing folder", "NOPE\\BASIC.DAT", 3, {"MIXED.DAT", "Mixed.DAT", "adir", "basic.dat"}},
      {"wildcards", "*.DAT", 3, {"MIXED.DAT", "Mixed.DAT", "adir", "basic.dat"}},
  };
  for (const Row& r : rows) {
    TempFolder rowFolder;
    rowFolder.Write("basic.dat", "x");
    rowFolder.Write("Mixed.DAT", "x");
    rowFolder.Write("MIXED.DAT", "x");
    fs::create_directory(rowFolder.Path() / "adir");
    EXPECT_EQ(files.DeleteFile(r.dosName).Value(), r.code) << r.name;
    EXPECT_EQ(SortedEntries(rowFolder.Path()), r.after) << r.name;
  }
}

TEST_F(DosFileServices, ReadingGivesTheBytesThenZeroAtTheEnd) {
  folder.Write("A.DAT", "abc");
  int handle = -1;
  ASSERT_EQ(files.OpenForReading("A.DAT", handle), dos::kOk);
  char buffer[8];
  int got = -1;
  EXPECT_EQ(files.ReadFile(handle, buffer, sizeof buffer, got), dos::kOk);
  EXPECT_EQ(std::string(buffer, got), "abc");
  EXPECT_EQ(files.ReadFile(handle, buffer, sizeof buffer, got), dos::kOk);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(files.CloseFile(handle), dos::kOk);
  EXPECT_EQ(files.ReadFile(handle, buffer, sizeof buffer, got), dos::kDiskReadError)
      << "a closed handle";
  EXPECT_EQ(files.WriteFile(handle, "x"), dos::kDiskWriteError) << "a closed handle";
  EXPECT_EQ(files.CloseFile(handle), dos::kInvalidHandle) << "closing twice";
}

TEST_F(DosFileServices, AWriteBeyondTheFileSizeLimitIs101) {
  int status = RunInChild([] {
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return 1;
    rlimit limit{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kSkipped;
    VirtualConsole c;
    ConsoleFiles cf(c);
    int handle = -1;
    if (cf.CreateForWriting("BIG.DAT", handle) != dos::kOk) return 1;
    if (cf.WriteFile(handle, "0123456789") != dos::kOk) return 2;
    if (cf.WriteFile(handle, "0123456789") != dos::kDiskWriteError) return 3;
    return 0;
  });
  if (status == kSkipped) GTEST_SKIP() << "the file-size limit cannot be set";
  EXPECT_EQ(status, 0) << "1: create failed, 2: a write under the limit failed, "
                          "3: the write past the limit was not 101";
  EXPECT_EQ(fs::file_size(folder.Path() / "BIG.DAT"), 10u)
      << "the part of the failed write that got through is cut off";
}

// Each failed write is cut back to where the file ended after its last
// whole write, also after an earlier failure, and the next write goes on
// from there: for a file created empty and for a new version alike. The
// size limit falls inside the second and the fourth write.
TEST_F(DosFileServices, EveryFailedWriteIsCutBackToTheLastWholeOne) {
  struct Row {
    const char* name;
    std::function<int(LinuxFiles&, int&)> open;
    std::function<int(LinuxFiles&, int)> finish;
  };
  const Row rows[] = {
      {"a file created empty",
       [](LinuxFiles& f, int& h) { return f.CreateForWriting("BIG.DAT", h).Value(); },
       [](LinuxFiles& f, int h) { return f.CloseFile(h).Value(); }},
      {"a new version",
       [](LinuxFiles& f, int& h) { return f.CreateReplacement("BIG.DAT", h).Value(); },
       [](LinuxFiles& f, int h) {
         CommitKept kept;
         int code = f.CommitReplacement(h, kept).Value();
         return code != 0 ? code : f.ReleaseFile("BIG.DAT").Value();
       }},
  };
  for (const Row& r : rows) {
    folder.Write("BIG.DAT", "");
    int status = RunInChild([&r] {
      if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return 1;
      VirtualConsole c;
      ConsoleFiles cf(c);
      int handle = -1;
      if (r.open(cf, handle) != 0) return 1;
      rlimit limit{16, 16};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kSkipped;
      const std::pair<const char*, int> writes[] = {
          {"0123456789", 0}, {"0123456789", 101}, {"abcd", 0}, {"efgh", 101}, {"!", 0}};
      for (const auto& [bytes, code] : writes) {
        if (cf.WriteFile(handle, bytes).Value() != code) return 2;
      }
      return r.finish(cf, handle) == 0 ? 0 : 3;
    });
    if (status == kSkipped) GTEST_SKIP() << "the file-size limit cannot be set";
    EXPECT_EQ(status, 0) << r.name << ": 1: not opened, 2: a write's code, 3: not finished";
    EXPECT_EQ(folder.Read("BIG.DAT"), "0123456789abcd!") << r.name;
  }
}

int OpenUntilRefused(DosFiles& cf, int tries) {
  for (int i = 0; i < tries; ++i) {
    int handle = -1;
    int code = cf.OpenForReading("A.DAT", handle).Value();
    if (code != 0) return code;
  }
  return 0;
}

TEST_F(DosFileServices, RunningOutOfHandlesIs4) {
#ifdef BRINDSET_SANITIZED
  // The undefined-behaviour sanitizer checks each virtual call through a
  // pipe of its own, which cannot be made once the handles have run out.
  GTEST_SKIP() << "needs handles that the sanitizer's runtime takes";
#endif
  // The file is made here: once the handles have run out, the child
  // could not remove a folder of its own.
  folder.Write("A.DAT", "x");
  int status = RunInChild([] {
    VirtualConsole c;
    ConsoleFiles cf(c);
    // A few handles above those already open (a sanitizer's runtime holds
    // some of its own), so that the limit is met by the opens below.
    rlim_t open = 0;
    // Each entry in this folder is one open descriptor, the one used to list it included.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++open;
    rlimit limit{open + 4, open + 4};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return kSkipped;
    // With room for only a few more descriptors, 32 tries are more than enough to meet the
    // refusal.
    return OpenUntilRefused(cf, 32);
  });
  if (status == kSkipped) GTEST_SKIP() << "the handle limit cannot be set";
  EXPECT_EQ(status, 4);
}

// The operations that change a folder, in a folder that cannot be changed.
std::vector<Check> ChangesRefused(LinuxFiles& p) {
  auto create = [&p](const char* name) {
    int handle = -1;
    return [&p, name, handle]() mutable { return p.CreateForWriting(name, handle).Value(); };
  };
  return {
      {"create a new file", create("LOCKED\\NEW.DAT"), 5},
      {"empty an existing file", create("LOCKED\\OLD.DAT"), 5},
      {"delete", [&p] { return p.DeleteFile("LOCKED\\OLD.DAT").Value(); }, 5},
      {"backup", [&p] { return p.PrepareBackup("LOCKED\\OLD.DAT", "LOCKED\\OLD.BAK").Value(); }, 5},
      {"claim", [&p] { return p.ClaimFile("LOCKED\\OLD.DAT").Value(); }, 5},
      {"new version",
       [&p] {
         int h = -1;
         return p.CreateReplacement("LOCKED\\OLD.DAT", h).Value();
       },
       5},
      {"read (allowed)", [&p] { return ReadWhole(p, "LOCKED\\OLD.DAT").code; }, 0},
      {"the file is intact", [&p] { return ReadWhole(p, "LOCKED\\OLD.DAT").bytes == "kept"; }, 1},
  };
}

TEST_F(DosFileServices, AFolderThatIsNotWritableIsAccessDenied) {
  Folder("locked");
  folder.Write("locked/old.dat", "kept");
  // Lets the user the child turns into pass through the temporary folder. Otherwise the checks
  // would fail at the way in and not at the locked folder.
  fs::permissions(folder.Path(), fs::perms(0755));
  fs::permissions(folder.Path() / "locked/old.dat", fs::perms(0444));
  // Last of the three, once the file is in place: without write permission on the folder no entry
  // can be added, removed or renamed, while reading still works.
  fs::permissions(folder.Path() / "locked", fs::perms(0555));
  VirtualConsole c;
  ConsoleFiles cf(c);
  std::vector<Check> checks = ChangesRefused(cf);
  // The folders above the temporary one must let the other user through as well. If they do not,
  // the test is skipped, with the folder made writable again so that it can be removed.
  if (std::string why = WhyNobodyCannotEnter(folder.Path()); geteuid() == 0 && !why.empty()) {
    fs::permissions(folder.Path() / "locked", fs::perms(0755));
    GTEST_SKIP() << why;
  }
  // The child changes its group before its user, because after giving up root it could no longer
  // change the group. The change lasts as long as the child, so the parent keeps its rights for
  // the clean-up.
  int status = RunInChild([&] {
    // Root may write anywhere: the checks run as an ordinary user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return kSkipped;
    return FirstFailing(checks);
  });
  // Before any assertion or skip, so that the temporary folder can be emptied however the child
  // ended.
  fs::permissions(folder.Path() / "locked", fs::perms(0755));
  if (status == kSkipped) GTEST_SKIP() << "running as root and cannot become another user";
  EXPECT_EQ(status, 0) << CheckName(checks, status);
}

TEST_F(DosFileServices, AReadOnlyFileSystemIsAccessDenied) {
  Folder("locked");
  VirtualConsole c;
  ConsoleFiles cf(c);
  std::vector<Check> checks = ChangesRefused(cf);
  // Worked out before the fork. The child mounts over this folder, while the parent goes on seeing
  // the empty one underneath.
  const std::string mountPoint = (folder.Path() / "locked").string();
  int status = RunInChild([&] {
    // A mount of our own, seen only by this child.
    if (unshare(CLONE_NEWNS) != 0) return kSkipped;
    // Keeps the mounts below from spreading to the namespace the child came from, which can happen
    // where the root is mounted as shared.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkipped;
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, nullptr) != 0) return kSkipped;
    // The file has to be written while the file system still takes writes; the remount that
    // follows makes it read-only.
    if (WriteWhole(cf, "LOCKED\\old.dat", "kept") != 0) return kSkipped;
    if (mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return kSkipped;
    }
    // No change of user is needed here: a read-only file system refuses root as well.
    return FirstFailing(checks);
  });
  if (status == kSkipped) GTEST_SKIP() << "no permission to mount a read-only file system";
  EXPECT_EQ(status, 0) << CheckName(checks, status);
}

TEST(DosCodes, ErrnoValuesMapToDosCodes) {
  struct Row {
    int err;
    int code;
  };
  const Row rows[] = {{0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4},
                      {ENFILE, 4}, {EACCES, 5}, {EPERM, 5},   {EROFS, 5},        {EISDIR, 5},
                      {EBADF, 6},  {EXDEV, 17}, {EEXIST, 80}, {EIO, 31}};
  for (const Row& r : rows)
    EXPECT_EQ(DosCodeFromErrno(r.err).Value(), r.code) << std::strerror(r.err);
}

}  // namespace
