// The rewrite attacked at its own parts, through the real program on a
// pseudo-terminal: names planted where the program keeps its hidden files,
// another user's files in a shared folder, a claim that fails, a kill, a
// device where a file should be, and folders in which no commit could work.
// Each case looks at every entry of the folder afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pty_dialogue.h"
#include "pty_session.h"
#include "support/child_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobodyId = 65534;

// Every entry of a folder: a file's bytes, or what kind of thing it is.
Files Entries(const fs::path& folder) {
  Files files;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    struct stat st {};
    if (lstat(e.path().c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (S_ISFIFO(st.st_mode)) {
      files[name] = "<fifo>";
    } else if (S_ISSOCK(st.st_mode)) {
      files[name] = "<socket>";
    } else if (S_ISCHR(st.st_mode)) {
      files[name] = "<device>";
    } else if (S_ISDIR(st.st_mode)) {
      files[name] = "<folder>";
    } else {
      files[name] = ReadBytes(e.path());
    }
  }
  return files;
}

std::string Shown(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files)
    text += name + " (" + std::to_string(bytes.size()) + ")\n";
  return text;
}

// A run of the program in a folder: the menu keys typed, the answers read
// from a file, the program started through `wrapper` (a command that ends
// by running the program, given as the last word) when there is one.
struct ProgramRun {
  explicit ProgramRun(const std::string& folder, const std::vector<std::string>& answers = {},
                      const std::vector<std::string>& wrapper = {},
                      const std::vector<std::pair<std::string, std::string>>& env = {},
                      const std::vector<std::string>& args = {}) {
    PtyOptions options;
    options.workingDirectory = folder;
    options.env = env;
    if (!answers.empty()) {
      inputs.Write("answers.txt", Lines(answers));
      fs::permissions(inputs.Path(), fs::perms(0755));
      fs::permissions(fs::path(inputs.Path()) / "answers.txt", fs::perms(0644));
      options.stdinFile = inputs.Path() + "/answers.txt";
    }
    if (!wrapper.empty()) {
      options.program = wrapper[0];
      options.args.assign(wrapper.begin() + 1, wrapper.end());
    }
    options.args.insert(options.args.end(), args.begin(), args.end());
    session = std::make_unique<PtySession>(options);
  }
  // Types the key at the menu and waits for the menu to come back.
  ::testing::AssertionResult Command(char key) {
    if (!WaitForMenu(*session)) return ::testing::AssertionFailure() << "no menu";
    std::size_t mark = session->Output().size();
    session->Send(std::string(1, key));
    return WaitForMenu(*session, mark);
  }
  int Quit() {
    session->Send("q");
    return session->WaitForExit();
  }
  bool Showed(const std::string& text) const {
    return session->Output().find(text) != std::string::npos;
  }
  ScratchFolder inputs;
  std::unique_ptr<PtySession> session;
};

std::vector<std::string> ReviewAnswers() {
  std::vector<std::string> answers(1 + kTalePrompts, "");
  answers[0] = "tale";
  return answers;
}

std::vector<std::string> SetupAnswers(const char* name) {
  std::vector<std::string> answers(1 + 17, "");
  answers[0] = name;
  return answers;
}

const std::string kConfigFile =
    "BIOS\r\nHARBOUR LIGHTS\r\nNO\r\nNO\r\nYES\r\nWEL\r\nCLO\r\nLOG\r\nSTART.DAT\r\n20\r\n"
    "10\r\n60\r\n500\r\n0102\r\n30\r\n5\r\nReady?\r\n";

std::vector<std::string> AsNobody() {
  return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", BRINDSET_BINARY};
}

bool IsRoot() { return geteuid() == 0; }

// ---- names planted where the program keeps its own files ----

struct PlantRow {
  const char* name;
  char key;
  Files before;
  std::vector<std::string> answers;
  // Hard links made once the start's sweep is over: hidden name -> file.
  std::vector<std::pair<std::string, std::string>> links;
};

// The same command runs in a clean folder and in one with the plants: the
// two folders end alike, byte for byte, and no planted name survives.
TEST(PlantedNames, AHardLinkAtAHiddenNameChangesNothing) {
  const std::vector<PlantRow> rows = {
      {"C",
       'c',
       {{"TALE.DAT", kTale}, {"TALE.BAK", "older\r\n"}},
       ReviewAnswers(),
       {{".brindset.TALE.claim", "TALE.DAT"},
        {".brindset.TALE.new-version", "TALE.DAT"},
        {".brindset.TALE.backup", "TALE.BAK"}}},
      {"S",
       's',
       {{"DOOR.CNF", kConfigFile}, {"DOOR.BAK", "older\r\n"}},
       SetupAnswers("door"),
       {{".brindset.DOOR.claim", "DOOR.CNF"},
        {".brindset.DOOR.new-version", "DOOR.BAK"},
        {".brindset.DOOR.backup", "DOOR.CNF"}}},
      {"D",
       'd',
       {{"X.DAT", "%X\r\n"}, {"KEEP.DAT", kTale}},
       {"x"},
       {{".brindset.X.claim", "KEEP.DAT"}, {".brindset.X.new-version", "KEEP.DAT"}}},
  };
  for (const PlantRow& row : rows) {
    Files ends[2];
    for (int planted = 0; planted < 2; ++planted) {
      ScratchFolder folder;
      for (const auto& [name, bytes] : row.before) folder.Write(name, bytes);
      ProgramRun run(folder.Path(), row.answers);
      ASSERT_TRUE(WaitForMenu(*run.session)) << row.name;
      if (planted == 1) {
        for (const auto& [link, file] : row.links) {
          fs::create_hard_link(fs::path(folder.Path()) / file, fs::path(folder.Path()) / link);
        }
      }
      ASSERT_TRUE(run.Command(row.key)) << row.name << "\n" << run.session->ScreenText();
      EXPECT_EQ(run.Quit(), 0) << row.name;
      ends[planted] = Entries(folder.Path());
    }
    EXPECT_EQ(ends[1], ends[0]) << row.name << "\n" << Shown(ends[1]);
  }
}

// ---- another user's files in a shared (sticky) folder ----

// A child of another user that made files at hidden names and keeps them
// open for writing until it is told to go.
struct ForeignWriter {
  ForeignWriter(const std::string& folder, const std::vector<std::string>& names) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return;
    pid = fork();
    if (pid == 0) {
      if (setresgid(kNobodyId, kNobodyId, kNobodyId) != 0 ||
          setresuid(kNobodyId, kNobodyId, kNobodyId) != 0) {
        _exit(kSkipped);
      }
      std::vector<int> fds;
      fds.reserve(names.size());
      const std::string prefix = folder + "/";
      for (const std::string& name : names) {
        fds.push_back(open((prefix + name).c_str(), O_RDWR | O_CREAT, 0666));
      }
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      if (read(go[0], &byte, 1) != 1) _exit(1);
      for (int fd : fds) {
        if (fd >= 0 && write(fd, "INJECTED\r\n", 10) < 0) _exit(1);
      }
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    made = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  // Lets it write through its descriptors, and waits for it.
  void WriteAndGo() {
    if (pid <= 0) return;
    char byte = 1;
    if (write(go[1], &byte, 1) != 1) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~ForeignWriter() {
    if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
  int go[2] = {-1, -1};
  bool made = false;
};

TEST(SharedFolder, AnotherUsersHiddenFileIsNeverAdopted) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to act as two users";
  ScratchFolder folder;
  fs::permissions(folder.Path(), fs::perms(01777));
  if (std::string why = WhyNobodyCannotEnter(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  folder.Write("TALE.DAT", kTale);
  ProgramRun run(folder.Path(), ReviewAnswers());
  ASSERT_TRUE(WaitForMenu(*run.session));
  ForeignWriter other(folder.Path(),
                      {".brindset.TALE.DAT.new", ".brindset.TALE.0123456789abcdef.new"});
  ASSERT_TRUE(other.made) << "the other user's files";
  ASSERT_TRUE(run.Command('c'));
  EXPECT_EQ(run.Quit(), 0);
  other.WriteAndGo();
  struct stat st {};
  ASSERT_EQ(lstat((fs::path(folder.Path()) / "TALE.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u) << "the script stays root's";
  EXPECT_EQ(st.st_nlink, 1u);
  // The other user's files are theirs: neither adopted nor removed.
  EXPECT_EQ(Entries(folder.Path()),
            (Files{{"TALE.DAT", kTaleReviewed},
                   {"TALE.BAK", kTale},
                   {".brindset.TALE.DAT.new", "INJECTED\r\n"},
                   {".brindset.TALE.0123456789abcdef.new", "INJECTED\r\n"}}))
      << Shown(Entries(folder.Path()));
}

// The new version swapped for a link during the dialogue is never put in
// place: the commit fails, and the script and the link's target stay.
TEST(SharedFolder, ANewVersionSwappedForALinkIsNeverPutInPlace) {
  ScratchFolder folder;
  ScratchFolder outside;
  outside.Write("victim.dat", "outside\r\n");
  folder.Write("TALE.DAT", kTale);
  PtySession s(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Type(s, IntoTheReview()));
  const std::string hidden = ".brindset.TALE.new-version";
  ASSERT_EQ(Entries(folder.Path()).count(hidden), 1u) << Shown(Entries(folder.Path()));
  const fs::path at = fs::path(folder.Path()) / hidden;
  fs::remove(at);
  fs::create_symlink(fs::path(outside.Path()) / "victim.dat", at);
  for (int i = 0; i < kTalePrompts - 2; ++i) s.Send("\r");
  EXPECT_EQ(s.WaitForExit(), 101);
  EXPECT_NE(s.Output().find("Runtime error 101 at CommitRewrite."), std::string::npos);
  EXPECT_EQ(outside.Read("victim.dat"), "outside\r\n");
  Files after = Entries(folder.Path());
  EXPECT_EQ(after["TALE.DAT"], kTale);
  EXPECT_EQ(after.count("TALE.BAK"), 0u);
  // What stays is the planted link, under its hidden name: no link is a
  // file the program made, so the program leaves it, and the file it leads
  // to, alone.
  ProgramRun next(folder.Path());
  ASSERT_TRUE(WaitForMenu(*next.session));
  EXPECT_EQ(next.Quit(), 0);
  EXPECT_EQ(Entries(folder.Path()),
            (Files{{"TALE.DAT", kTale},
                   {hidden, "-> " + (fs::path(outside.Path()) / "victim.dat").string()}}))
      << Shown(Entries(folder.Path()));
  EXPECT_EQ(outside.Read("victim.dat"), "outside\r\n");
}

// ---- a claim that fails ----

// A second program that cannot take the claim for want of descriptors is
// refused with that code: it deletes nothing, and the first one's Ctrl-C
// leaves the script as it was.
TEST(FailedClaim, ADescriptorLimitRefusesTheCommand) {
#ifdef BRINDSET_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors at the start that it gives back, so "
                  "the smallest limit the program starts under leaves one for the claim";
#endif
  ScratchFolder folder;
  folder.Write("TALE.DAT", kTale);
  PtySession first(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(first));
  ASSERT_TRUE(Type(first, IntoTheReview()));
  struct Row {
    char key;
    const char* report;
  };
  for (const Row& row : {Row{'d', "TALE.DAT not found."},
                         Row{'i', "Unable to open TALE.DAT Press ENTER to continue."}}) {
    // The smallest limit under which the program starts at all: the claim
    // needs descriptors beyond those.
    for (int limit = 4; limit < 32; ++limit) {
      const std::string shell = "ulimit -n " + std::to_string(limit) + " && exec \"$0\"";
      ProgramRun second(folder.Path(), {"tale", "y"}, {"/bin/sh", "-c", shell, BRINDSET_BINARY});
      PtySession& s = *second.session;
      auto screen = [&s](const char* text) {
        return s.ScreenText().find(text) != std::string::npos;
      };
      // Under too low a limit the program (or the shell) ends at once.
      s.WaitUntil([&] { return screen("Please Enter Your Choice") || s.WaitForExit(0) != -1; });
      if (!screen("Please Enter Your Choice")) continue;
      ASSERT_TRUE(second.Command(row.key)) << row.key << "\n" << second.session->ScreenText();
      EXPECT_TRUE(second.Showed(row.report)) << row.key << ", limit " << limit;
      EXPECT_TRUE(second.Showed("Error Code =  4")) << row.key << ", limit " << limit;
      EXPECT_EQ(second.Quit(), 0) << row.key;
      break;
    }
    EXPECT_EQ(folder.Read("TALE.DAT"), kTale) << row.key;
  }
  first.Send(pty_keys::kCtrlC);
  EXPECT_EQ(first.WaitForExit(), 255);
  EXPECT_EQ(Entries(folder.Path()), (Files{{"TALE.DAT", kTale}})) << Shown(Entries(folder.Path()));
}

// ---- a kill ----

TEST(Kill, AfterASigkillTheBackupIsNeverTheFileItself) {
  ScratchFolder folder;
  folder.Write("TALE.DAT", kTale);
  folder.Write("TALE.BAK", "older\r\n");
  {
    PtySession s(InFolder(folder));
    ASSERT_TRUE(WaitForMenu(s));
    ASSERT_TRUE(Type(s, IntoTheReview()));
    s.Signal(SIGKILL);
    EXPECT_EQ(s.WaitForExit(), 128 + SIGKILL);
  }
  const fs::path w = folder.Path();
  struct stat file {};
  struct stat backup {};
  ASSERT_EQ(lstat((w / "TALE.DAT").c_str(), &file), 0);
  ASSERT_EQ(lstat((w / "TALE.BAK").c_str(), &backup), 0);
  EXPECT_NE(file.st_ino, backup.st_ino) << "the backup is not a second name of the script";
  EXPECT_EQ(backup.st_nlink, 1u);
  EXPECT_EQ(folder.Read("TALE.DAT"), kTale);
  EXPECT_EQ(folder.Read("TALE.BAK"), "older\r\n");
  // The next claim of the name, by a review put back at once, takes what
  // the kill left.
  PtySession next(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(next));
  ASSERT_TRUE(Type(next, IntoTheReview()));
  next.Send(pty_keys::kCtrlC);
  EXPECT_EQ(next.WaitForExit(), 255);
  EXPECT_EQ(Entries(w), (Files{{"TALE.DAT", kTale}, {"TALE.BAK", "older\r\n"}}))
      << Shown(Entries(w));
  EXPECT_EQ(fs::hard_link_count(w / "TALE.DAT"), 1u) << "the next claim took the hidden name";
}

// ---- a device, a FIFO or a socket where a file should be ----

struct SpecialRow {
  const char* name;
  std::function<bool(const fs::path&)> make;  // false: cannot be made here
};

const std::vector<SpecialRow>& SpecialRows() {
  static const std::vector<SpecialRow> rows = {
      {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0666) == 0; }},
      {"a socket",
       [](const fs::path& p) {
         int sock = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         std::string path = p.string();
         if (path.size() >= sizeof addr.sun_path) return false;
         std::copy(path.begin(), path.end(), addr.sun_path);
         bool bound = bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
         close(sock);
         return bound;
       }},
      {"a device",
       [](const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
  };
  return rows;
}

// Every case runs at once: each waits out a report's pause.
TEST(SpecialFiles, AreRefusedWithCode5DirectlyAndThroughADriveLetter) {
  struct Command {
    char key;
    const char* ext;
    std::vector<std::string> answers;  // after the name
  };
  const Command commands[] = {{'s', ".CNF", {"y", "handshake"}},
                              {'c', ".DAT", {}},
                              {'i', ".DAT", {"y"}},
                              {'d', ".DAT", {}}};
  struct Case {
    std::string what;
    std::string name;
    char key;
    fs::path place;
    Files before;
    std::unique_ptr<ScratchFolder> folder;
    std::unique_ptr<ProgramRun> run;
    std::size_t mark = 0;
  };
  std::vector<Case> cases;
  for (const SpecialRow& row : SpecialRows()) {
    for (const Command& c : commands) {
      for (bool drive : {false, true}) {
        Case k;
        k.folder = std::make_unique<ScratchFolder>();
        k.place = drive ? fs::path(k.folder->Path()) / "DRV" : fs::path(k.folder->Path());
        if (drive) fs::create_directory(k.place);
        if (!row.make(k.place / (std::string("NODE") + c.ext))) continue;  // not here
        k.name = std::string(drive ? "N:" : "") + "NODE" + c.ext;
        k.what = std::string(row.name) + ", " + c.key + ", " + k.name;
        k.key = c.key;
        std::vector<std::string> answers = {drive ? "n:node" : "node"};
        answers.insert(answers.end(), c.answers.begin(), c.answers.end());
        k.before = Entries(k.place);
        k.run = std::make_unique<ProgramRun>(k.folder->Path(), answers, std::vector<std::string>{},
                                             std::vector<std::pair<std::string, std::string>>{
                                                 {"BRINDSET_DRIVE_N", k.place.string()}});
        cases.push_back(std::move(k));
      }
    }
  }
  for (Case& k : cases) {
    ASSERT_TRUE(WaitForMenu(*k.run->session)) << k.what;
    k.mark = k.run->session->Output().size();
    k.run->session->Send(std::string(1, k.key));
  }
  for (Case& k : cases) {
    ASSERT_TRUE(WaitForMenu(*k.run->session, k.mark)) << k.what << "\n"
                                                      << k.run->session->ScreenText();
    EXPECT_EQ(k.run->Quit(), 0) << k.what;
    EXPECT_TRUE(k.run->Showed("Unable to open " + k.name + " Press ENTER to continue.")) << k.what;
    EXPECT_TRUE(k.run->Showed("Error Code =  5")) << k.what;
    EXPECT_EQ(Entries(k.place), k.before) << k.what << "\n" << Shown(Entries(k.place));
  }
  // The null device named as the configuration file, as root may.
  ScratchFolder folder;
  ProgramRun run(folder.Path(), {"y", "handshake"}, {}, {}, {"/dev/null"});
  ASSERT_TRUE(run.Command('s'));
  EXPECT_EQ(run.Quit(), 0);
  EXPECT_TRUE(run.Showed("Unable to open /dev/null Press ENTER to continue."));
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the null device stays a device";
  EXPECT_EQ(Entries(folder.Path()), Files{});
}

// ---- I asks whenever a file of the name exists ----

TEST(NewScript, AScriptThatCannotBeReadIsStillAskedAbout) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to run the program as another user";
  ScratchFolder folder;
  fs::permissions(folder.Path(), fs::perms::all);
  if (std::string why = WhyNobodyCannotEnter(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  folder.Write("OLD.DAT", kTale);
  fs::permissions(fs::path(folder.Path()) / "OLD.DAT", fs::perms(0222));
  ProgramRun run(folder.Path(), {"old", "n"}, AsNobody());
  ASSERT_TRUE(run.Command('i')) << run.session->ScreenText();
  EXPECT_EQ(run.Quit(), 0);
  EXPECT_TRUE(run.Showed("OLD.DAT, exists. Do you wish to overwrite the file?"));
  EXPECT_EQ(Entries(folder.Path()), (Files{{"OLD.DAT", kTale}}));
}

// ---- folders in which no commit could work: refused before the dialogue ----

struct BlockedRow {
  const char* name;
  // Makes the folder so; false when the machine cannot. Returns the wrapper
  // to run the program with.
  std::function<bool(const ScratchFolder&, std::vector<std::string>&)> make;
  std::function<void(const ScratchFolder&)> undo;
};

TEST(BlockedCommit, IsFoundBeforeTheDialogue) {
  ScratchFolder source;
  source.Write("OTHER.DAT", "%BOUND\r\n");
  const std::vector<BlockedRow> rows = {
      {"a file bound over the script",
       [&source](const ScratchFolder&, std::vector<std::string>& wrapper) {
         if (!IsRoot()) return false;
         wrapper = {"/usr/bin/unshare",
                    "-m",
                    "--propagation",
                    "private",
                    "/bin/sh",
                    "-c",
                    "mount --bind \"$1\" TALE.DAT && exec \"$0\"",
                    BRINDSET_BINARY,
                    source.Path() + "/OTHER.DAT"};
         return true;
       },
       [](const ScratchFolder&) {}},
      {"a sticky folder, the script another user's",
       [](const ScratchFolder& f, std::vector<std::string>& wrapper) {
         if (!IsRoot()) return false;
         fs::permissions(f.Path(), fs::perms(01777));
         if (!WhyNobodyCannotEnter(f.Path()).empty()) return false;
         fs::permissions(fs::path(f.Path()) / "TALE.DAT", fs::perms(0666));
         wrapper = AsNobody();
         return true;
       },
       [](const ScratchFolder&) {}},
      {"an append-only folder",
       [](const ScratchFolder& f, std::vector<std::string>&) {
         return SetAppendOnly(f.Path(), true);
       },
       [](const ScratchFolder& f) { SetAppendOnly(f.Path(), false); }},
  };
  for (const BlockedRow& row : rows) {
    ScratchFolder folder;
    folder.Write("TALE.DAT", kTale);
    folder.Write("TALE.BAK", "older\r\n");
    std::vector<std::string> wrapper;
    if (!row.make(folder, wrapper)) continue;  // not on this machine
    Files after;
    bool refusedFirst = false;
    {
      ProgramRun run(folder.Path(), ReviewAnswers(), wrapper);
      bool back = run.Command('c');
      EXPECT_TRUE(back) << row.name << "\n" << run.session->ScreenText();
      if (back) {
        EXPECT_EQ(run.Quit(), 0) << row.name;
      }
      refusedFirst = run.Showed("Unable to backup TALE.DAT.") && run.Showed("Error Code =  5") &&
                     !run.Showed("Change this BULLETIN");
      after = Entries(folder.Path());
    }
    row.undo(folder);
    EXPECT_TRUE(refusedFirst) << row.name;
    EXPECT_EQ(after, (Files{{"TALE.DAT", kTale}, {"TALE.BAK", "older\r\n"}})) << row.name << "\n"
                                                                              << Shown(after);
    EXPECT_EQ(source.Read("OTHER.DAT"), "%BOUND\r\n") << row.name;
  }
}

// ---- S and C on one base name ----

TEST(OneBaseName, SetupAndReviewExcludeEachOther) {
  ScratchFolder folder;
  folder.Write("NAME.CNF", kConfigFile);
  folder.Write("NAME.DAT", kTale);
  PtySession first(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(first));
  first.Send("s");
  ASSERT_TRUE(first.WaitForText("Name of Brindlex configuration file to load?"));
  first.Send("name\r");
  ASSERT_TRUE(WaitForPrompt(first, kArrow));
  {
    ProgramRun second(folder.Path(), {"name"});
    ASSERT_TRUE(second.Command('c'));
    EXPECT_TRUE(second.Showed("Unable to backup NAME.DAT."));
    EXPECT_TRUE(second.Showed("Error Code =  32"));
    EXPECT_EQ(second.Quit(), 0);
  }
  std::size_t mark = first.Output().size();
  for (int i = 0; i < 17; ++i) first.Send("\r");
  ASSERT_TRUE(WaitForMenu(first, mark));
  first.Send("q");
  EXPECT_EQ(first.WaitForExit(), 0);
  Files after = Entries(folder.Path());
  EXPECT_EQ(after.count("NAME.CNF"), 1u);
  EXPECT_EQ(after["NAME.BAK"], kConfigFile) << "the configuration's previous version";
  EXPECT_EQ(after["NAME.DAT"], kTale) << "the script untouched";
  EXPECT_EQ(after.size(), 3u) << Shown(after);
}

}  // namespace
