// Signals in the middle of a review on a real terminal: every signal that
// would end the process, and a terminal that reads nothing meanwhile. The
// terminal's modes come back, the script is back under its own name, and
// the exit status is 128 plus the signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "pty_dialogue.h"
#include "pty_session.h"
#include "support/row_names.h"

namespace {

struct Ending {
  std::string name;
  int signal;
  bool dies;  // a fault: the program dies of the signal after putting back
};

std::vector<Ending> StandardSignals() {
  return {
      {"SIGHUP", SIGHUP, false},   {"SIGINT", SIGINT, false},       {"SIGQUIT", SIGQUIT, false},
      {"SIGUSR1", SIGUSR1, false}, {"SIGUSR2", SIGUSR2, false},     {"SIGALRM", SIGALRM, false},
      {"SIGTERM", SIGTERM, false}, {"SIGSTKFLT", SIGSTKFLT, false}, {"SIGVTALRM", SIGVTALRM, false},
      {"SIGPROF", SIGPROF, false}, {"SIGIO", SIGIO, false},         {"SIGPWR", SIGPWR, false},
      {"SIGILL", SIGILL, true},    {"SIGTRAP", SIGTRAP, true},      {"SIGABRT", SIGABRT, true},
      {"SIGBUS", SIGBUS, true},    {"SIGFPE", SIGFPE, true},        {"SIGSEGV", SIGSEGV, true},
      {"SIGXCPU", SIGXCPU, true},  {"SIGSYS", SIGSYS, true},
  };
}

std::vector<Ending> RealTimeSignals() {
  std::vector<Ending> endings;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    endings.push_back({"SIGRTMIN+" + std::to_string(sig - SIGRTMIN), sig, false});
  }
  return endings;
}

// The review is cut short by the signal; what the terminal and the folder
// show afterwards.
void CheckSignalDuringReview(const Ending& e) {
  ScratchFolder folder;
  folder.Write("TALE.DAT", kTale);
  PtySession s(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(s)) << e.name;
  ASSERT_TRUE(Type(s, IntoTheReview())) << e.name;
  ASSERT_NE(FilesIn(folder).count(".brindset.TALE.claim"), 0u)
      << e.name << ": the review has begun";
  s.Signal(e.signal);
  EXPECT_EQ(s.WaitForExit(), 128 + e.signal) << e.name;
  EXPECT_EQ(s.DeathSignal(), e.dies ? e.signal : 0) << e.name;
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << e.name;
  EXPECT_EQ(FilesIn(folder), (Files{{"TALE.DAT", kTale}})) << e.name << "\n"
                                                           << Listing(FilesIn(folder));
  EXPECT_TRUE(s.WaitForScreen({.column = 1}))
      << e.name << ": the shell goes on at the start of a line";
}

// Each signal is a test of its own, on a program of its own.
using SignalDuringReview = RowTest<Ending>;

TEST_P(SignalDuringReview, PutsTheScriptBack) { CheckSignalDuringReview(row); }

INSTANTIATE_TEST_SUITE_P(EveryStandardSignalThatWouldEndTheProgram, SignalDuringReview,
                         ::testing::ValuesIn(StandardSignals()), ByRowName());
INSTANTIATE_TEST_SUITE_P(EveryRealTimeSignal, SignalDuringReview,
                         ::testing::ValuesIn(RealTimeSignals()), ByRowName());

TEST(Signals, ThoseThatShowAsFailuresAreIgnored) {
  // A file-size limit is a failed write, a closed output a failed bell.
  ScratchFolder folder;
  folder.Write("TALE.DAT", kTale);
  PtySession s(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Type(s, IntoTheReview()));
  s.Signal(SIGPIPE);
  s.Signal(SIGXFSZ);
  const std::size_t mark = s.Output().size();
  s.Send("\r");  // the review goes on
  ASSERT_TRUE(WaitForPrompt(s, "[ Enter = 05 ] ---> ", "Minimum length", mark));
  s.Send(pty_keys::kCtrlC);
  EXPECT_EQ(s.WaitForExit(), 255);
  EXPECT_EQ(FilesIn(folder), (Files{{"TALE.DAT", kTale}})) << Listing(FilesIn(folder));
}

// --- a terminal that reads nothing ---

using Clock = std::chrono::steady_clock;
constexpr int kHonouredWithinMs = 500;

struct Stall {
  const char* name;
  // Brings the terminal to the point where the program's output finds no
  // room; false when it did not come there.
  bool (*stall)(PtySession&);
};

// A flow-control stop: the echo of what is typed cannot go out.
bool StopTheOutput(PtySession& s) {
  s.StopOutput();
  s.Send("abcdef");
  return s.WaitWithoutReading([&] { return s.UnreadInput() == 0 && ProcessState(s.Pid()) == 'S'; });
}

// The test stops reading: resizes make the program paint the screen again
// and again until the terminal's buffer is full and output waits.
bool StopReading(PtySession& s) {
  int previous = -1;
  for (int k = 0; k < 400; ++k) {
    s.Resize(k % 2 ? 24 : 25, 80);
    bool settled = s.WaitWithoutReading(
        [&] { return ProcessState(s.Pid()) == 'S' && s.UnreadOutput() != previous; }, 200);
    if (!settled && s.UnreadOutput() == previous) return true;  // nothing more goes out
    previous = s.UnreadOutput();
  }
  return false;
}

const Stall kStalls[] = {{"output stopped", StopTheOutput}, {"test stops reading", StopReading}};
const Ending kStallEndings[] = {{"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false}};

// Each stall with each signal is a test of its own.
class StalledTerminal : public ::testing::TestWithParam<std::tuple<Stall, Ending>> {};

TEST_P(StalledTerminal, ASignalIsHonouredWhileTheTerminalReadsNothing) {
  const Stall& stall = std::get<0>(GetParam());
  const Ending& e = std::get<1>(GetParam());
  const std::string name = std::string(stall.name) + ", " + e.name;
  ScratchFolder folder;
  folder.Write("TALE.DAT", kTale);
  PtySession s(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(s)) << name;
  ASSERT_TRUE(Type(s, IntoTheReview())) << name;
  ASSERT_TRUE(stall.stall(s)) << name;
  const Clock::time_point sent = Clock::now();
  s.Signal(e.signal);
  bool ended = s.WaitWithoutReading([&] { return s.WaitForExit(0) != -1; }, 2000);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  ASSERT_TRUE(ended) << name << ": still running 2 s after the signal";
  EXPECT_LT(took.count(), kHonouredWithinMs) << name;
  EXPECT_EQ(s.WaitForExit(), 128 + e.signal) << name;
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << name;
  EXPECT_EQ(FilesIn(folder), (Files{{"TALE.DAT", kTale}})) << name << "\n"
                                                           << Listing(FilesIn(folder));
}

INSTANTIATE_TEST_SUITE_P(StallsAndSignals, StalledTerminal,
                         ::testing::Combine(::testing::ValuesIn(kStalls),
                                            ::testing::ValuesIn(kStallEndings)),
                         [](const ::testing::TestParamInfo<StalledTerminal::ParamType>& info) {
                           return RowName(std::string(std::get<0>(info.param).name) + " " +
                                          std::get<1>(info.param).name);
                         });

}  // namespace
