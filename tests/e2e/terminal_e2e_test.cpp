// The terminal backend as the operator's terminal sees it: its modes put
// back on every way out, signals, stops and resizes, and the refusals at
// start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pty_session.h"

namespace {

::testing::AssertionResult MenuIsUp(PtySession& s) {
  if (s.WaitForText("Please Enter Your Choice ===>") && s.WaitForCursor(15, 62)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no menu; the screen shows:\n" << s.ScreenText();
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
    EXPECT_NE(s.ScreenText().find("Brindlex SysOp"), std::string::npos) << e.name;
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
  signal(SIGTTOU, SIG_IGN);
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
  EXPECT_EQ(s.Row(3), "                     Brindlex SysOp Configuration Program");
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
  EXPECT_EQ(s.Row(3), "                     Brindlex SysOp Configuration Program");
  // Still 25 rows: the wrong-key message and Q scroll nothing.
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(s.Row(17), "                         Thank you for using Brindset.");
  EXPECT_EQ(s.Row(26), "");
}

TEST(TerminalScreen, AShrunkTerminalIsPaintedWithinItsSize) {
  PtySession s;
  ASSERT_TRUE(MenuIsUp(s));
  s.Resize(12, 40);
  s.ForgetScreen();
  ASSERT_TRUE(s.WaitForText("Brindlex SysOp Conf"));
  EXPECT_EQ(s.Row(3), "                     Brindlex SysOp Conf");  // cut at column 40
  EXPECT_EQ(s.UnknownSequences(), 0);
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
  EXPECT_NE(s.ScreenText().find("Thank you for using Brindset."), std::string::npos);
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
  EXPECT_EQ(s.Output(),
            "brindset: the terminal is 79 columns wide; brindset needs at least 80\r\n");
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart()));
}

}  // namespace
