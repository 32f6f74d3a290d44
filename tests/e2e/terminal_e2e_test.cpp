// The terminal backend as the operator's terminal sees it: its modes put
// back on every way out, signals, stops and resizes, and the refusals at
// start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "pty_dialogue.h"
#include "pty_session.h"

namespace {

const std::string kTitle = "                     Brindlex SysOp Configuration Program";
const std::string kClosing = "                         Thank you for using Brindset.";

// The whole menu, its title and its prompt with the cursor after it.
::testing::AssertionResult MenuIsUp(PtySession& s) {
  return s.WaitForScreen(
      {.rows = {{3, kTitle}}, .row = 15, .column = 62, .texts = {"Please Enter Your Choice ===>"}});
}

bool IsRaw(const struct termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_oflag & OPOST) == 0;
}

struct Ending {
  const char* name;
  std::string keys;  // typed, or
  int signal;        // sent from outside
  int status;
};

TEST(TerminalModes, AreRawWhileRunningAndRestoredOnEveryWayOut) {
  const Ending endings[] = {
      {"Q", "q", 0, 0},
      {"PgDn", std::string(pty_keys::kPgDn), 0, 0},
      {"Ctrl-C", std::string(pty_keys::kCtrlC), 0, 255},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
      {"SIGINT from outside", "", SIGINT, 128 + SIGINT},
      {"SIGSEGV", "", SIGSEGV, 128 + SIGSEGV},
      {"SIGABRT", "", SIGABRT, 128 + SIGABRT},
  };
  for (const Ending& e : endings) {
    PtySession s;
    ASSERT_FALSE(IsRaw(s.ModesAtStart())) << e.name;
    ASSERT_TRUE(MenuIsUp(s)) << e.name;
    EXPECT_TRUE(IsRaw(s.ModesNow())) << e.name;
    if (e.signal != 0) {
      s.Signal(e.signal);
    } else {
      s.Send(e.keys);
    }
    EXPECT_EQ(s.WaitForExit(), e.status) << e.name;
    EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << e.name;
    EXPECT_TRUE(s.WaitForText("Brindlex SysOp")) << e.name;
  }
}

// A shell's part: the program runs as a job in a process group of its own,
// in the terminal's foreground, so that a stop really stops it (a process
// group without a shell in its session would not be stopped).
int RunAsJob() {
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    execl(BRINDSET_BINARY, BRINDSET_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(job, job);
  (void)signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(STDIN_FILENO, job);
  int status = 0;
  while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TerminalModes, AStopFromOutsideGivesTheModesBackUntilContinued) {
  PtyOptions options;
  options.childMain = RunAsJob;
  PtySession s(options);
  ASSERT_TRUE(MenuIsUp(s));
  pid_t job = s.ForegroundGroup();
  ASSERT_NE(job, s.Pid());
  kill(-job, SIGTSTP);
  EXPECT_TRUE(s.WaitUntil([&] { return ProcessState(job) == 'T'; }));
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart()));
  s.ForgetScreen();
  kill(-job, SIGCONT);
  // Raw again and the screen painted afresh.
  EXPECT_TRUE(s.WaitUntil([&] { return IsRaw(s.ModesNow()); }));
  EXPECT_TRUE(MenuIsUp(s));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart()));
}

TEST(TerminalModes, AStopThatCannotStopLeavesTheProgramWorking) {
  // The program leads a session of its own: no shell could continue it, so
  // the system does not stop it, and it must stay in raw mode.
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.ForgetScreen();
  s.Signal(SIGTSTP);
  EXPECT_TRUE(MenuIsUp(s));  // painted again
  EXPECT_TRUE(IsRaw(s.ModesNow()));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(TerminalScreen, AResizeRepaintsKeepingTheRowCount) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Resize(30, 100);
  s.ForgetScreen();
  ASSERT_TRUE(MenuIsUp(s));
  // Still 25 rows: Q scrolls nothing.
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.WaitForScreen({.rows = {{3, kTitle}, {17, kClosing}, {26, ""}}}));
}

// The review's prompt on row 17 of the window, after the rows above it.
constexpr int kPromptRow = 17;
const std::string kPromptLine = "   Minimum length of caller answer to accept [ Enter = 05 ] ---> ";

TEST(TerminalScreen, AShorterTerminalShowsTheRowBeingAnsweredAndThoseAboveIt) {
  ScratchFolder folder;
  folder.Write("TALE.DAT", kTale);
  PtySession s(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Type(s, IntoTheReview()));
  ASSERT_TRUE(Type(s, {{"\r", "[ Enter = 05 ] ---> ", "Minimum length"}}));
  ASSERT_TRUE(s.WaitForCursor(kPromptRow, 66));
  const std::vector<std::string> window = s.Rows();
  s.Resize(10, 80);
  // The terminal's rows are the window's rows 8 to 17: the prompt on the
  // last, the cursor after it.
  Shows shorter{.row = 10, .column = 66};
  for (int r = 1; r <= 10; ++r) shorter.rows.emplace_back(r, window[r + 6]);
  EXPECT_EQ(window[kPromptRow - 1] + " ", kPromptLine);
  ASSERT_TRUE(s.WaitForScreen(shorter));
  // What is typed shows where it is typed; the next prompt comes into view.
  s.Send("7");
  EXPECT_TRUE(s.WaitForScreen({.rows = {{10, kPromptLine + "7"}}, .row = 10, .column = 67}));
  const std::size_t mark = s.Output().size();
  s.Send("\r");
  ASSERT_TRUE(WaitForPrompt(s, "[ Enter = 40 ] ---> ", "Maximum length", mark));
  EXPECT_TRUE(s.WaitForScreen({.rows = {{8, kPromptLine + "7"}}}));
  // Large enough again: the whole window as it stands.
  s.Resize(25, 80);
  EXPECT_TRUE(s.WaitForScreenThat("the whole window", [&] {
    return s.Row(3).find("[----") != std::string::npos && s.Row(kPromptRow) == kPromptLine + "7";
  }));
  EXPECT_EQ(s.UnknownSequences(), 0);
  s.Send(pty_keys::kCtrlC);
  EXPECT_EQ(s.WaitForExit(), 255);
}

TEST(TerminalScreen, OvcrtOnAShorterTerminalShowsTheRowsAroundTheCursor) {
  PtyOptions options;
  options.rows = 24;
  options.env = {{"OVCRT", "1"}};
  PtySession s(options);
  ASSERT_TRUE(MenuIsUp(s));
  // Five wrong keys take the window's cursor to its row 25 (the window has
  // scrolled one row): the terminal shows rows 2 to 25, the cursor on its
  // last.
  s.Send("xxxxx");
  EXPECT_TRUE(s.WaitForScreen(
      {.rows = {{1, kTitle}, {22, "   Oops!  Wanna try that again?"}}, .row = 24, .column = 1}));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(TerminalScreen, ANarrowerTerminalShowsTheColumnsAroundTheCursor) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Resize(25, 40);
  // The menu's prompt ends in column 61; the cursor after it is the
  // terminal's last column.
  const std::string prompt = std::string(17, ' ') + "[ S,C,I,D,Q ] Please Enter Your Choice ===>";
  EXPECT_TRUE(s.WaitForScreen({.rows = {{15, prompt.substr(61 - 39)}}, .row = 15, .column = 40}));
  s.Resize(25, 80);
  EXPECT_TRUE(MenuIsUp(s));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(TerminalScreen, DrawsOnTheTerminalNotOnStandardOutput) {
  ScratchFolder folder;
  PtyOptions options;
  options.stdoutFile = folder.Path() + "/stdout";
  options.stdinFile = "/dev/null";
  PtySession s(options);
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.WaitForText("Thank you for using Brindset."));
  EXPECT_EQ(folder.Read("stdout"), "");
}

TEST(TerminalStart, WithoutAControllingTerminalSaysSoAndExits1) {
  DetachedRun run = RunWithoutTerminal();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("brindset: no controlling terminal", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

TEST(TerminalStart, ANarrowTerminalIsRefusedBeforeAnythingIsDrawn) {
  PtyOptions options;
  options.columns = 79;
  PtySession s(options);
  EXPECT_EQ(s.WaitForExit(), 1);
  // The message alone reached the terminal: no clearing, no menu.
  const std::string message =
      "brindset: the terminal is 79 columns wide; brindset needs at least 80\r\n";
  s.WaitUntil([&] { return s.Output() == message; });
  EXPECT_EQ(s.Output(), message);
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart()));
}

struct Refusal {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;
  std::string message;
};

TEST(TerminalStart, ATerminalItCannotDrawOnIsRefusedBeforeAnythingIsDrawn) {
  const Refusal refusals[] = {
      {"TERM=dumb",
       {{"TERM", "dumb"}},
       {},
       "brindset: TERM=dumb cannot place its cursor; brindset needs a terminal that can\r\n"},
      {"TERM unset",
       {},
       {"TERM"},
       "brindset: TERM is not set; brindset needs a terminal that can place its cursor\r\n"},
      {"TERM empty",
       {{"TERM", ""}},
       {},
       "brindset: TERM is not set; brindset needs a terminal that can place its cursor\r\n"},
      {"an unknown character set",
       {{"BRINDSET_CHARSET", "latin1"}},
       {},
       "brindset: BRINDSET_CHARSET=latin1 is none of cp437, utf-8 and ascii\r\n"},
  };
  for (const Refusal& r : refusals) {
    PtyOptions options;
    options.env = r.env;
    options.unsetEnv = r.unset;
    PtySession s(options);
    EXPECT_EQ(s.WaitForExit(), 1) << r.name;
    s.WaitUntil([&] { return s.Output() == r.message; });
    EXPECT_EQ(s.Output(), r.message) << r.name;
    EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << r.name;
  }
}

// The program's write() calls so far: at a prompt it writes nothing but
// the terminal's frames.
long WriteCalls(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long value = -1;
  while (in >> field) {
    if (field == "syscw:") in >> value;
  }
  return value;
}

// The program sleeps in its one wait, a key's work all done.
bool WaitsInPoll(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  in >> where;
  return ProcessState(pid) == 'S' && where.find("poll") != std::string::npos;
}

// At D's name prompt each key of the line editor comes to the terminal as
// one write(), and the line read from the terminal after every chunk is
// the line before the key or the line after it, never something between.
TEST(TerminalFrames, EachKeystrokeIsOneWriteAndTheLineIsNeverHalfDrawn) {
  struct Key {
    const char* name;
    std::string_view bytes;
    const char* typed;  // the answer's text once the key is taken
    int column;         // the cursor's, counted from the answer's start
  };
  const Key keys[] = {
      {"a", "a", "a", 1},
      {"b", "b", "ab", 2},
      {"c", "c", "abc", 3},
      {"d", "d", "abcd", 4},
      {"Left", pty_keys::kLeft, "abcd", 3},
      {"Left again", pty_keys::kLeft, "abcd", 2},
      {"Backspace in the middle", "\x7f", "acd", 1},
      {"X inserted", "X", "aXcd", 2},
      {"Home", pty_keys::kHome, "aXcd", 0},
      {"Delete at the start", pty_keys::kDelete, "Xcd", 0},
      {"ESC empties the line", pty_keys::kEsc, "", 0},
      {"o", "o", "o", 1},
  };
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("d");
  ASSERT_TRUE(WaitForPrompt(s, kArrow));
  const int row = s.CursorRow();
  const int start = s.CursorColumn();
  const std::string prompt = s.Row(row);
  std::string shown = prompt;
  for (const Key& key : keys) {
    ASSERT_TRUE(s.WaitUntil([&] { return WaitsInPoll(s.Pid()); })) << key.name;
    const long before = WriteCalls(s.Pid());
    ASSERT_GE(before, 0) << key.name;
    const std::string wanted = key.typed[0] == 0 ? prompt : prompt + " " + key.typed;
    std::string between;
    s.Send(key.bytes);
    const bool done = s.WaitUntil([&] {
      const std::string now = s.Row(row);
      if (now != shown && now != wanted) between = now;
      return now == wanted && s.CursorColumn() == start + key.column && WaitsInPoll(s.Pid());
    });
    ASSERT_TRUE(done) << key.name << "; the row shows '" << s.Row(row) << "'";
    EXPECT_EQ(between, "") << key.name;
    EXPECT_EQ(WriteCalls(s.Pid()) - before, 1) << key.name;
    shown = wanted;
  }
  // An empty name goes back to the menu at once.
  s.Send(pty_keys::kEsc);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(row) == prompt; }));
  s.Send("\r");
  ASSERT_TRUE(MenuIsUp(s));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
