// The owning descriptor, and the services that hold theirs in it: every
// descriptor a service opens for itself is closed on every way out of it.
#include "platform/dos_files/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_files/system_calls.h"
#include "support/console_files.h"
#include "support/system_call_faults.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

bool IsOpenFd(int fd) { return fcntl(fd, F_GETFD) != -1; }

int OpenNull() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

// The descriptors the table's close was given while it lived.
class ClosesSeen {
 public:
  ClosesSeen() : scope_(&syscalls::Table::close, &Record) { seen_ = &closed_; }
  ~ClosesSeen() { seen_ = nullptr; }
  ClosesSeen(const ClosesSeen&) = delete;
  ClosesSeen& operator=(const ClosesSeen&) = delete;
  const std::vector<int>& Closed() const { return closed_; }

 private:
  static int Record(int fd) {
    if (seen_ != nullptr) seen_->push_back(fd);
    return syscalls::RealCalls().close(fd);
  }
  static inline std::vector<int>* seen_ = nullptr;
  std::vector<int> closed_;
  ScopedCall<int (*)(int)> scope_;
};

TEST(Descriptor, ClosesThroughTheTableWhenItGoes) {
  ClosesSeen seen;
  int fd = -1;
  {
    const Descriptor d(OpenNull());
    fd = d.Get();
    ASSERT_TRUE(d.IsOpen());
  }
  EXPECT_EQ(seen.Closed(), std::vector<int>{fd});
  EXPECT_FALSE(IsOpenFd(fd));
}

TEST(Descriptor, MovedItClosesOnceAndWhatItReplacesCloses) {
  ClosesSeen seen;
  Descriptor first(OpenNull());
  Descriptor second(OpenNull());
  const int a = first.Get();
  const int b = second.Get();
  {
    Descriptor moved(std::move(first));
    second = std::move(moved);
    EXPECT_EQ(seen.Closed(), std::vector<int>{b}) << "the one assigned over";
  }
  EXPECT_EQ(second.Get(), a);
  EXPECT_EQ(seen.Closed(), std::vector<int>{b}) << "nothing more as the moved-from one goes";
  EXPECT_TRUE(second.Close());
  EXPECT_TRUE(second.Close()) << "a second close does nothing";
  EXPECT_EQ(seen.Closed(), (std::vector<int>{b, a}));
}

TEST(Descriptor, OneReleasedIsTheNewOwnersToClose) {
  ClosesSeen seen;
  int fd = -1;
  {
    Descriptor d(OpenNull());
    fd = d.Release();
    EXPECT_FALSE(d.IsOpen());
  }
  EXPECT_TRUE(seen.Closed().empty());
  EXPECT_TRUE(IsOpenFd(fd));
  close(fd);
}

TEST(Descriptor, GoingLeavesErrnoAsTheFailedCallSetIt) {
  {
    const Descriptor d(OpenNull());
    errno = ENOENT;
  }
  EXPECT_EQ(errno, ENOENT);
}

TEST(Descriptor, AFailedCloseIsReported) {
  Descriptor d(OpenNull());
  const int fd = d.Get();
  {
    FailingCall<&syscalls::Table::close> fails(1, EIO);
    EXPECT_FALSE(d.Close());
    EXPECT_EQ(errno, EIO);
  }
  EXPECT_FALSE(d.IsOpen());
  EXPECT_TRUE(IsOpenFd(fd)) << "the failing stand-in made no close";
  close(fd);
}

// One way through the services, on a folder holding OLD.DAT and OLD.BAK.
struct LeakRow {
  const char* name;
  std::function<void(LinuxFiles&)> run;
};

void Rewritten(LinuxFiles& f) {
  int handle = -1;
  CommitKept kept;
  if (f.PrepareBackup("OLD.DAT", "OLD.BAK") != dos::kOk ||
      f.CreateReplacement("OLD.DAT", handle) != dos::kOk || f.WriteFile(handle, "v2") != dos::kOk ||
      f.CommitReplacement(handle, kept) != dos::kOk) {
    ADD_FAILURE() << "the rewrite did not run";
  }
  static_cast<void>(f.ReleaseFile("OLD.DAT"));
}

const LeakRow kLeakRows[] = {
    {"ARewriteCommitted", Rewritten},
    {"ARewriteGivenUp",
     [](LinuxFiles& f) {
       int handle = -1;
       static_cast<void>(f.PrepareBackup("OLD.DAT", "OLD.BAK"));
       static_cast<void>(f.CreateReplacement("OLD.DAT", handle));
       static_cast<void>(f.ReleaseFile("OLD.DAT"));
     }},
    {"ACommitWhoseRenameFails",
     [](LinuxFiles& f) {
       int handle = -1;
       CommitKept kept;
       static_cast<void>(f.PrepareBackup("OLD.DAT", "OLD.BAK"));
       static_cast<void>(f.CreateReplacement("OLD.DAT", handle));
       FailingCall<&syscalls::Table::renameat> renames(1, EACCES, -1);
       EXPECT_NE(f.CommitReplacement(handle, kept), dos::kOk);
       static_cast<void>(f.ReleaseFile("OLD.DAT"));
     }},
    {"ACopiedBackup",
     [](LinuxFiles& f) {
       FailingCall<&syscalls::Table::linkat> noLinks(1, EPERM, -1);
       Rewritten(f);
     }},
    {"ABackupInAnotherFolder",
     [](LinuxFiles& f) {
       fs::create_directory("SUB");
       int handle = -1;
       CommitKept kept;
       EXPECT_EQ(f.PrepareBackup("OLD.DAT", "SUB\\OLD.BAK"), dos::kOk);
       static_cast<void>(f.CreateReplacement("OLD.DAT", handle));
       static_cast<void>(f.CommitReplacement(handle, kept));
       static_cast<void>(f.ReleaseFile("OLD.DAT"));
     }},
    {"ABackupOverAFolderRefused",
     [](LinuxFiles& f) {
       fs::create_directory("DIR.BAK");
       EXPECT_EQ(f.PrepareBackup("OLD.DAT", "DIR.BAK"), dos::kAccessDenied);
       static_cast<void>(f.ReleaseFile("OLD.DAT"));
     }},
    {"AClaimNeverReleased", [](LinuxFiles& f) { static_cast<void>(f.ClaimFile("OLD.DAT")); }},
    {"AFileReadAndASearch",
     [](LinuxFiles& f) {
       int handle = -1;
       if (f.OpenForReading("OLD.DAT", handle) == dos::kOk) static_cast<void>(f.CloseFile(handle));
       EXPECT_EQ(f.OpenForReading("NONE.DAT", handle), dos::kFileNotFound);
       fs::create_directory("DIRN.DAT");
       EXPECT_EQ(f.OpenForReading("DIRN.DAT", handle), dos::kAccessDenied)
           << "a folder is opened, then refused";
       EXPECT_EQ(f.FindFirst("*.DAT", 0), dos::kOk);
     }},
    {"TheSweepOfAKilledRunsFiles",
     [](LinuxFiles& f) {
       for (const char* left : {".brindset.OLD.claim", ".brindset.OLD.new-version"}) {
         std::ofstream(left) << "left by a killed run";
       }
       EXPECT_EQ(f.ClaimFile("OLD.DAT"), dos::kOk);
       EXPECT_FALSE(fs::exists(".brindset.OLD.new-version"));
       static_cast<void>(f.ReleaseFile("OLD.DAT"));
     }},
};

class NoDescriptorLeft : public testing::TestWithParam<LeakRow> {};

// The row's services, from their start to their end.
void RunServices(const std::function<void(LinuxFiles&)>& run) {
  VirtualConsole console;
  ConsoleFiles files(console);
  run(files);
}

TEST_P(NoDescriptorLeft, OnceTheServicesAreDone) {
  TempFolder folder;
  for (const char* name : {"OLD.DAT", "OLD.BAK"}) folder.Write(name, name);
  const int before = OpenDescriptors();
  RunServices(GetParam().run);
  EXPECT_EQ(OpenDescriptors(), before);
  fs::remove_all(folder.Path() / "SUB");
  for (const char* made : {"DIR.BAK", "DIRN.DAT"}) fs::remove_all(folder.Path() / made);
}

INSTANTIATE_TEST_SUITE_P(Rows, NoDescriptorLeft, testing::ValuesIn(kLeakRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
