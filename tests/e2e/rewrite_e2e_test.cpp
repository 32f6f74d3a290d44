// Rewrites through the real program on a pseudo-terminal, treated as a
// hostile machine treats it: killed at every prompt, two operators on one
// script, links that lead out of the folder, a size limit in the middle of
// a line, input that ends at a question, a clean-up that cannot be done.
// The name always holds a whole file, the previous version or the new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/child_harness.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

const std::string kCheck = "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;";
const std::string kConfig =
    "BIOS\r\nHARBOUR LIGHTS\r\nNO\r\nNO\r\nYES\r\nWEL\r\nCLO\r\nLOG\r\nSTART.DAT\r\n20\r\n"
    "10\r\n60\r\n500\r\n0102\r\n30\r\n5\r\nReady?\r\n";
constexpr int kConfigPrompts = 17;  // eleven fields, six access values

// Every entry of a folder with its bytes (a link as "-> target").
Files FilesIn(const fs::path& folder) {
  Files files;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (fs::is_symlink(e.symlink_status())) {
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (fs::is_directory(e.status())) {
      files[name] = "<folder>";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

std::string Listing(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files) {
    text += name + " (" + std::to_string(bytes.size()) + " bytes)\n";
  }
  return text;
}

// The menu is drawn and waits for its key (after output beyond `since`).
bool MenuIsUp(PtySession& s, std::size_t since = 0) {
  return s.WaitUntil([&] {
    return s.Output().size() > since && s.CursorRow() == 15 && s.CursorColumn() == 62 &&
           s.Row(15).find("Please Enter Your Choice ===>") != std::string::npos &&
           ProcessState(s.Pid()) == 'S';
  });
}

// A run of the program in `folder` on the answers in `answers`: the menu
// keys typed, then Q; the exit status.
int RunToTheEnd(const ScratchFolder& folder, const std::string& keys, const std::string& answers,
                std::string* output = nullptr) {
  ScratchFolder inputs;
  inputs.Write("answers.txt", answers);
  PtyOptions options;
  options.workingDirectory = folder.Path();
  options.stdinFile = inputs.Path() + "/answers.txt";
  PtySession s(options);
  if (!MenuIsUp(s)) return -2;
  for (char key : keys) {
    std::size_t mark = s.Output().size();
    s.Send(std::string(1, key));
    if (!MenuIsUp(s, mark)) return -3;
  }
  s.Send("q");
  int status = s.WaitForExit();
  if (output != nullptr) *output = s.Output();
  return status;
}

// Answers fed one batch at a time through a pipe that stays open, so that
// the program waits at the prompt after the last of them.
class AnswerPipe {
 public:
  explicit AnswerPipe(const std::string& path) : path_(path) {
    mkfifo(path.c_str(), 0600);
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~AnswerPipe() {
    if (fd_ >= 0) close(fd_);
  }
  void Give(const std::string& bytes) {
    if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ADD_FAILURE() << "the answers did not fit the pipe";
    }
  }
  int Unread() const {
    int n = 0;
    ioctl(fd_, FIONREAD, &n);
    return n;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// The program has taken every answer and waits for the next, its screen
// at rest.
bool WaitsForMore(PtySession& s, const AnswerPipe& pipe) {
  std::size_t seen = std::string::npos;
  return s.WaitUntil([&] {
    if (pipe.Unread() != 0 || ProcessState(s.Pid()) != 'S') {
      seen = std::string::npos;
      return false;
    }
    if (seen == s.Output().size()) return true;
    seen = s.Output().size();
    return false;
  });
}

std::size_t HiddenCount(const ScratchFolder& folder) {
  std::size_t n = 0;
  for (const auto& [name, bytes] : FilesIn(folder.Path()))
    n += name.rfind(".brindset", 0) == 0 ? 1 : 0;
  return n;
}

bool NothingOfOurs(const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (name.rfind(".brindset", 0) == 0) return false;
  }
  return true;
}

// ---- the kill table ----

struct KillCommand {
  const char* name;
  char key;
  std::string file;
  std::string backup;
  std::string before;
  std::vector<std::string> answers;  // the name, then one answer per prompt
  std::string after;                 // the file when every prompt is answered
};

KillCommand Review() {
  const char markers[] = {'%', '&', '*', '@'};
  std::vector<std::string> lines;
  std::vector<std::string> reviewed;
  std::vector<std::string> answers = {"tale"};
  for (int i = 0; i < 240; ++i) {
    const std::string marker(1, markers[i % 4]);
    lines.push_back(marker + "Line " + std::to_string(i) + " of the tale");
    // Every tenth line, a comment, is changed (comments keep their case).
    bool change = i % 10 == 1;
    answers.push_back(change ? "Changed " + std::to_string(i) : "");
    reviewed.push_back(change ? marker + "Changed " + std::to_string(i) : lines.back());
  }
  for (const std::string& line : {std::string("#Your age?"), kCheck}) {
    lines.push_back(line);
    reviewed.push_back(line);
  }
  for (int i = 0; i < 4; ++i) answers.push_back("");  // the question and its check's three
  return {"C", 'c', "TALE.DAT", "TALE.BAK", Lines(lines), answers, Lines(reviewed)};
}

KillCommand ConfigSetup() {
  std::vector<std::string> answers = {"door", "handshake"};
  answers.resize(1 + kConfigPrompts);
  std::string after = kConfig;
  after.replace(0, 4, "HANDSHAKE");
  return {"S", 's', "DOOR.CNF", "DOOR.BAK", kConfig, answers, after};
}

// SIGKILL at the prompt after `answered` answers; then a second run of the
// same command to its end.
void KillAt(const KillCommand& k, std::size_t answered) {
  const std::string row =
      std::string(k.name) + ", killed after " + std::to_string(answered) + " answers";
  ScratchFolder folder;
  folder.Write(k.file, k.before);
  folder.Write(k.backup, "an older backup\r\n");
  ScratchFolder inputs;
  AnswerPipe pipe(inputs.Path() + "/answers");
  PtyOptions options;
  options.workingDirectory = folder.Path();
  options.stdinFile = pipe.Path();
  {
    PtySession s(options);
    ASSERT_TRUE(MenuIsUp(s)) << row;
    std::vector<std::string> given(k.answers.begin(), k.answers.begin() + answered);
    pipe.Give(Lines(given));
    s.Send(std::string(1, k.key));
    ASSERT_TRUE(WaitsForMore(s, pipe)) << row << "\n" << s.ScreenText();
    s.Signal(SIGKILL);
    EXPECT_EQ(s.WaitForExit(), 128 + SIGKILL) << row;
  }
  EXPECT_EQ(folder.Read(k.file), k.before) << row << ": the name holds the previous version";
  ASSERT_EQ(RunToTheEnd(folder, std::string(1, k.key), Lines(k.answers)), 0) << row;
  Files after = FilesIn(folder.Path());
  EXPECT_EQ(after[k.file], k.after) << row << ": the second run completes";
  EXPECT_EQ(after[k.backup], k.before) << row << ": the previous version is still on disk";
  EXPECT_EQ(after.size(), 2u) << row << ":\n" << Listing(after);
}

// The review's prompts in slices, so that the slices can run side by side.
constexpr std::size_t kSlices = 6;

class ReviewKillTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ReviewKillTable, KilledAtEachPrompt) {
  const KillCommand k = Review();
  for (std::size_t answered = GetParam(); answered < k.answers.size(); answered += kSlices) {
    KillAt(k, answered);
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, ReviewKillTable, ::testing::Range<std::size_t>(0, kSlices));

TEST(KillTable, SetupKilledAtEachPrompt) {
  const KillCommand k = ConfigSetup();
  for (std::size_t answered = 0; answered < k.answers.size(); ++answered) KillAt(k, answered);
}

// ---- two operators on one script ----

TEST(TwoPrograms, TheSecondIsRefusedWith32AndTheFirstCompletes) {
  ScratchFolder folder;
  const std::string old = Lines({"%WELCOME", "#Your age?", kCheck});
  folder.Write("SCRIPT.DAT", old);
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession first(options);
  ASSERT_TRUE(MenuIsUp(first));
  first.Send("c");
  ASSERT_TRUE(first.WaitForText("Name of script configuration to view/change?"));
  first.Send("script\r");
  ASSERT_TRUE(first.WaitForText("Change this BULLETIN"));
  first.Send("hello\r");
  ASSERT_TRUE(first.WaitForText("Change this script QUESTION"));

  struct Row {
    const char* name;
    std::string keys;
    std::vector<std::string> report;
  };
  const std::vector<Row> rows = {
      {"C", "c", {"Unable to backup SCRIPT.DAT.", "Error Code =  32"}},
      {"I", "i", {"Unable to open SCRIPT.DAT Press ENTER to continue.", "Error Code =  32"}},
      {"D", "d", {"SCRIPT.DAT not found.", "Error Code =  32"}},
  };
  std::vector<std::unique_ptr<PtySession>> seconds;
  for (const Row& row : rows) {
    seconds.push_back(std::make_unique<PtySession>(options));
    PtySession& second = *seconds.back();
    ASSERT_TRUE(MenuIsUp(second)) << row.name;
    second.Send(row.keys);
    ASSERT_TRUE(second.WaitForText("Name of script configuration")) << row.name;
    second.Send("script\r");
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PtySession& second = *seconds[i];
    const Row& row = rows[i];
    // The sessions run side by side: the report may have gone from the
    // screen by now, but not from what was sent.
    std::size_t at = std::string::npos;
    ASSERT_TRUE(second.WaitUntil([&] {
      at = second.Output().find(row.report[1]);
      return at != std::string::npos;
    })) << row.name;
    EXPECT_NE(second.Output().rfind(row.report[0], at), std::string::npos) << row.name;
    ASSERT_TRUE(MenuIsUp(second, at)) << row.name;
    second.Send("q");
    EXPECT_EQ(second.WaitForExit(), 0) << row.name;
    // Standard error names the claim and its holder (the delete's claim is
    // its own, and says nothing).
    if (row.keys != "d") {
      const std::string holder =
          "brindset: SCRIPT.DAT is being rewritten by another brindset "
          "(process " +
          std::to_string(first.Pid()) + "), which holds " + folder.Path() +
          "/.brindset.SCRIPT.claim";
      EXPECT_NE(second.Output().find(holder), std::string::npos) << row.name;
    }
    EXPECT_EQ(folder.Read("SCRIPT.DAT"), old) << row.name;
  }

  first.Send("\r");
  ASSERT_TRUE(first.WaitForText("Minimum length"));
  for (int i = 0; i < 3; ++i) first.Send("\r");
  ASSERT_TRUE(MenuIsUp(first, first.Output().size()));
  first.Send("q");
  EXPECT_EQ(first.WaitForExit(), 0);
  EXPECT_EQ(FilesIn(folder.Path()),
            (Files{{"SCRIPT.DAT", Lines({"%HELLO", "#Your age?", kCheck})}, {"SCRIPT.BAK", old}}));
}

// ---- links ----

struct LinkRow {
  const char* name;
  const char* link;    // the link made in the folder, without its extension
  std::string target;  // where it points; "OUT/" is the outside folder
  bool opens;          // the name opens for reading: a file is seen there
  // What each of S, I, C and D shows (with "Error Code =  5" after it but
  // for C's not-found); nullptr: the command goes through. A name that the
  // claim cannot take is refused there, with the report of a failed backup
  // (I, which makes none, with the report of a failed create).
  std::vector<const char*> shown;
};

struct LinkCommand {
  const char* name;
  char key;
  const char* ext;
  std::vector<std::string> answers;  // when no file is there
  std::vector<std::string> seen;     // when a file is there
};

const std::vector<LinkCommand>& LinkCommands() {
  static const std::vector<LinkCommand> commands = {
      {"S", 's', ".CNF", {"name", "y", "handshake"}, {"name", "handshake"}},
      {"I",
       'i',
       ".DAT",
       {"name", "", "welcome", "", "", "n", "", "", "n"},
       {"name", "y", "", "welcome", "", "", "n", "", "", "n"}},
      {"C", 'c', ".DAT", {"name"}, {"name", "Changed"}},
      {"D", 'd', ".DAT", {"name"}, {"name"}},
  };
  return commands;
}

const std::vector<LinkRow>& LinkRows() {
  static const std::vector<LinkRow> rows = {
      {"the file is a link out",
       "NAME",
       "OUT/victim",
       false,
       {"Unable to backup NAME.CNF.", "Unable to open NAME.DAT Press ENTER to continue.",
        "Unable to backup NAME.DAT.", "NAME.DAT not found."}},
      {"the backup is a link out",
       "NAME.BAK",
       "OUT/victim",
       true,
       {"Unable to backup NAME.CNF.", nullptr, "Unable to backup NAME.DAT.", nullptr}},
      {"a dangling link out",
       "NAME",
       "OUT/nothing",
       false,
       {"Unable to open NAME.CNF Press ENTER to continue.",
        "Unable to open NAME.DAT Press ENTER to continue.", "NAME.DAT not found.  Returning",
        "NAME.DAT not found."}},
      {"a dangling link",
       "NAME",
       "nothing",
       false,
       {"Unable to open NAME.CNF Press ENTER to continue.",
        "Unable to open NAME.DAT Press ENTER to continue.", "NAME.DAT not found.  Returning",
        "NAME.DAT not found."}},
      {"a link inside the folder", "NAME", "REAL", true, {nullptr, nullptr, nullptr, nullptr}},
      {"a link out of a drive's folder",
       "DRIVE/NAME",
       "../REAL",
       false,
       {"Unable to backup C:NAME.CNF.", "Unable to open C:NAME.DAT Press ENTER to continue.",
        "Unable to backup C:NAME.DAT.", "C:NAME.DAT not found."}},
  };
  return rows;
}

// One row of the table: its folders, the run of its command, its verdict.
struct LinkCase {
  LinkCase(const LinkCommand& command, const LinkRow& row) : command(command), row(row) {
    const std::string ext = command.ext;
    name = std::string(command.name) + ", " + row.name;
    outside.Write("victim" + ext, "%OUTSIDE\r\n");
    outsideBefore = FilesIn(outside.Path());
    const fs::path w = folder.Path();
    folder.Write("REAL" + ext, "%INSIDE\r\n");
    fs::create_directory(w / "DRIVE");
    backupRow = std::string(row.link) == "NAME.BAK";
    link = backupRow ? row.link : row.link + ext;
    if (backupRow) folder.Write("NAME" + ext, "%SCRIPT\r\n");
    std::string target = row.target + ext;
    if (target.rfind("OUT/", 0) == 0) target = outside.Path() + "/" + target.substr(4);
    fs::create_symlink(target, w / link);
    const bool dangling = row.target.find("nothing") != std::string::npos;
    const bool seen = command.key == 's' ? !dangling : row.opens;
    std::vector<std::string> answers = seen ? command.seen : command.answers;
    if (link.rfind("DRIVE/", 0) == 0) answers[0] = "c:" + answers[0];
    inputs.Write("answers.txt", Lines(answers));
  }

  void Start() {
    PtyOptions options;
    options.workingDirectory = folder.Path();
    options.stdinFile = inputs.Path() + "/answers.txt";
    options.env = {{"BRINDSET_DRIVE_C", folder.Path() + "/DRIVE"}};
    session = std::make_unique<PtySession>(options);
    if (!MenuIsUp(*session)) return;
    mark = session->Output().size();
    session->Send(std::string(1, command.key));
  }

  void Finish() {
    ASSERT_TRUE(MenuIsUp(*session, mark)) << name << "\n" << session->ScreenText();
    session->Send("q");
    EXPECT_EQ(session->WaitForExit(), 0) << name;
    output = session->Output();
  }

  void Check(const char* shown) const;

  const LinkCommand& command;
  const LinkRow& row;
  std::string name;
  ScratchFolder folder;
  ScratchFolder outside;
  ScratchFolder inputs;
  Files outsideBefore;
  bool backupRow = false;
  std::string link;
  std::unique_ptr<PtySession> session;
  std::size_t mark = 0;
  std::string output;
};

void LinkCase::Check(const char* shown) const {
  const std::string ext = command.ext;
  const fs::path w = folder.Path();
  EXPECT_EQ(FilesIn(outside.Path()), outsideBefore) << name;
  const Files after = FilesIn(w);
  EXPECT_TRUE(NothingOfOurs(after)) << name << "\n" << Listing(after);
  if (shown != nullptr) {
    EXPECT_NE(output.find(shown), std::string::npos) << name << ": " << shown;
    bool coded = std::string(shown).find("Returning") == std::string::npos;
    EXPECT_EQ(output.find("Error Code =  5") != std::string::npos, coded) << name;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(w / link))) << name << ": the link stays";
    EXPECT_EQ(folder.Read("REAL" + ext), "%INSIDE\r\n") << name;
    return;
  }
  EXPECT_EQ(output.find("Error Code"), std::string::npos) << name;
  if (backupRow) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(w / link))) << name << ": the link stays";
  } else if (command.key == 'd') {
    // Deleting takes the link as a name; the file keeps its own.
    EXPECT_EQ(after.count("NAME" + ext), 0u) << name;
    EXPECT_EQ(folder.Read("REAL" + ext), "%INSIDE\r\n") << name;
  } else {
    // Followed: the target is rewritten and the link stays a link.
    EXPECT_EQ(after.at("NAME" + ext), "-> REAL" + ext) << name;
    EXPECT_NE(folder.Read("REAL" + ext), "%INSIDE\r\n") << name;
  }
}

// Every row runs at once (most of them wait out a report's pause).
TEST(LinkTable, NothingOutsideTheFolderIsCreatedEmptiedReplacedOrDeleted) {
  std::vector<std::unique_ptr<LinkCase>> cases;
  for (const LinkCommand& command : LinkCommands()) {
    for (const LinkRow& row : LinkRows()) cases.push_back(std::make_unique<LinkCase>(command, row));
  }
  for (auto& c : cases) c->Start();
  for (auto& c : cases) c->Finish();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    cases[i]->Check(cases[i]->row.shown[i / LinkRows().size()]);
  }
}

// ---- corrections through the real program ----

const std::string kOldConfig = kConfig + "EXTRA\r\n";

TEST(RewriteOnTerminal, SetupOfALongNameLoadsTheWholeBackupName) {
  ScratchFolder folder;
  folder.Write("ABCDEFGHI.CN", kOldConfig);
  folder.Write("ABCDEFGHI.BA", "an unrelated file\r\n");
  std::vector<std::string> answers(1 + kConfigPrompts, "");
  answers[0] = "abcdefghi";
  ASSERT_EQ(RunToTheEnd(folder, "s", Lines(answers)), 0);
  EXPECT_EQ(FilesIn(folder.Path()), (Files{{"ABCDEFGHI.CN", kConfig},
                                           {"ABCDEFGHI.BAK", kOldConfig},
                                           {"ABCDEFGHI.BA", "an unrelated file\r\n"}}))
      << Listing(FilesIn(folder.Path()));
}

TEST(RewriteOnTerminal, NewScriptRefusesANameThatDoesNotFit) {
  ScratchFolder folder;
  std::string output;
  ASSERT_EQ(RunToTheEnd(folder, "i", Lines({"abcdefghi"}), &output), 0);
  EXPECT_NE(output.find("ABCDEFGHI is too long for a script name. Returning to menu."),
            std::string::npos);
  EXPECT_EQ(FilesIn(folder.Path()), Files{});
}

TEST(RewriteOnTerminal, InputThatEndsAtTheOverwriteQuestionDestroysNothing) {
  ScratchFolder folder;
  folder.Write("OLD.DAT", "%KEPT\r\n");
  ScratchFolder inputs;
  inputs.Write("answers.txt", Lines({"old"}));
  PtyOptions options;
  options.workingDirectory = folder.Path();
  options.stdinFile = inputs.Path() + "/answers.txt";
  PtySession s(options);
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("i");
  EXPECT_EQ(s.WaitForExit(), 1);
  EXPECT_NE(s.Output().find("standard input has ended"), std::string::npos);
  EXPECT_EQ(FilesIn(folder.Path()), (Files{{"OLD.DAT", "%KEPT\r\n"}}));
}

// A file-size limit in the middle of the second line: the first stays
// whole and nothing of the second is there.
// I's lines go to the file in one write when the script is done: the write
// that passes the size limit leaves the whole lines that fitted.
TEST(RewriteOnTerminal, AFailedWriteLeavesOnlyWholeLines) {
  ScratchFolder folder;
  ScratchFolder inputs;
  inputs.Write("answers.txt",
               Lines({"news", "", "welcome", "a comment that will not fit", "", "N", "", "", "N"}));
  PtyOptions options;
  options.workingDirectory = folder.Path();
  options.stdinFile = inputs.Path() + "/answers.txt";
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit limit{16, previous.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::unique_ptr<PtySession> s;
  try {
    s = std::make_unique<PtySession>(options);  // the child takes the limit along
  } catch (...) {
  }
  setrlimit(RLIMIT_FSIZE, &previous);
  ASSERT_TRUE(s != nullptr);
  ASSERT_TRUE(MenuIsUp(*s));
  s->Send("i");
  EXPECT_EQ(s->WaitForExit(), 101);
  EXPECT_NE(s->Output().find("Runtime error 101 at WriteTextLine."), std::string::npos);
  EXPECT_EQ(FilesIn(folder.Path()), (Files{{"NEWS.DAT", "%WELCOME\r\n"}}));
}

TEST(RewriteOnTerminal, ANewConfigurationCutShortLeavesNoFile) {
  for (int sig : {SIGTERM, SIGINT}) {
    ScratchFolder folder;
    PtyOptions options;
    options.workingDirectory = folder.Path();
    PtySession s(options);
    ASSERT_TRUE(MenuIsUp(s));
    s.Send("s");
    ASSERT_TRUE(s.WaitForText("Name of Brindlex configuration file to load?"));
    s.Send("fresh\r");
    ASSERT_TRUE(s.WaitForText("Do you wish to create a new one (y/n)?"));
    s.Send("y\r");
    ASSERT_TRUE(s.WaitForText("Driver type"));
    s.Send("bios\r");
    ASSERT_TRUE(s.WaitForText("Name of your BBS"));
    s.Signal(sig);
    EXPECT_EQ(s.WaitForExit(), sig == SIGINT ? 128 + SIGINT : 128 + SIGTERM) << sig;
    EXPECT_EQ(FilesIn(folder.Path()), Files{}) << sig;
  }
}

TEST(RewriteOnTerminal, AFileThatIsItsOwnBackupAndAHiddenScriptAreRefused) {
  ScratchFolder folder;
  folder.Write("TEST.BAK", kConfig);
  fs::create_symlink("TEST.BAK", fs::path(folder.Path()) / "TEST.CNF");
  fs::create_directory(fs::path(folder.Path()) / "SUB");
  folder.Write("SUB/.DAT", "%HIDDEN\r\n");
  std::string output;
  ASSERT_EQ(RunToTheEnd(folder, "sd", Lines({"test", "sub\\"}), &output), 0);
  EXPECT_NE(output.find("Unable to backup TEST.CNF."), std::string::npos);
  EXPECT_NE(output.find("SUB\\.DAT not found."), std::string::npos);
  EXPECT_EQ(folder.Read("TEST.BAK"), kConfig);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fs::path(folder.Path()) / "TEST.CNF")));
  EXPECT_EQ(folder.Read("SUB/.DAT"), "%HIDDEN\r\n");
}

// ---- a clean-up that cannot be done ----

TEST(CleanUp, AFailedOneIsToldOnStandardError) {
  ScratchFolder folder;
  const std::string old = Lines({"%WELCOME", "%SECOND"});
  folder.Write("OLD.DAT", old);
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s(options);
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("c");
  ASSERT_TRUE(s.WaitForText("Name of script configuration to view/change?"));
  s.Send("old\r");
  ASSERT_TRUE(s.WaitForText("Change this BULLETIN"));
  // Nothing may be removed from the folder any more, not even by root.
  if (!SetImmutable(folder.Path(), true)) GTEST_SKIP() << "no immutable folders here";
  s.Signal(SIGTERM);
  int status = s.WaitForExit();
  SetImmutable(folder.Path(), false);
  EXPECT_EQ(status, 128 + SIGTERM) << "the more specific status stays";
  // The backup could not go, so its new version and the claim's name stay
  // beside it for the next rewrite, and the one note says both.
  EXPECT_NE(s.Output().find("brindset: OLD.DAT and OLD.BAK hold what they held; the backup made by "
                            "this run, left beside them under a hidden name, goes with the new "
                            "version left beside it at the next rewrite of OLD.DAT"),
            std::string::npos)
      << s.Output();
  EXPECT_EQ(folder.Read("OLD.DAT"), old);
  EXPECT_EQ(HiddenCount(folder), 3u) << "the claim, the backup and the new version";
  EXPECT_EQ(RunToTheEnd(folder, "", ""), 0);
  EXPECT_EQ(HiddenCount(folder), 3u) << "the start reads no folder";
  EXPECT_EQ(RunToTheEnd(folder, "c", Lines({"old", "", ""})), 0);
  EXPECT_EQ(FilesIn(folder.Path()), (Files{{"OLD.BAK", old}, {"OLD.DAT", old}}))
      << "the next rewrite took them";
}

}  // namespace
