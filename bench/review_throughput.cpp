// Review throughput. The answers come from redirected standard input: the
// script's name, then an empty line for every prompt. Each review runs in a
// process of its own whose peak memory is set against the review of a
// 10-line script with the same answers: memory must not grow with the file.
#include "review_throughput.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "bench_support.h"
#include "platform/virtual/virtual_console.h"
#include "pty_drain.h"
#include "review_scripts.h"
#include "setup_run.h"
#include "support/console_files.h"

namespace {

constexpr int kLongScript = 100000;
constexpr int kShortScript = 10;
constexpr int kReviewBoundMs = 600000;
constexpr long kMemoryGoalKiB = 1024;
constexpr const char* kScriptName = "BIG";
constexpr const char* kScriptFile = "BIG.DAT";
constexpr const char* kBackupFile = "BIG.BAK";
constexpr const char* kAnswersFile = "answers.txt";

struct ReviewFigures {
  bool done = false;
  double seconds = 0;
  std::string output;     // what the program sent during the review
  double cpuSeconds = 0;  // of the whole run
  long peakKiB = 0;       // the peak resident size of the process that reviewed
  bool sameScript = false;
};

// What the forked child tells its parent.
struct ChildReport {
  int status = -1;
  double seconds = 0;
};

constexpr const char* kCapturedFile = "captured.out";

// The same bytes through a pseudo-terminal of the same size, read by the
// same reader, sent by cat in the program's own modes: the terminal's own
// speed. From the fork to the end of the last byte; 0 when cat failed.
double CatSeconds(const std::string& output) {
  ScratchFolder folder;
  folder.Write(kCapturedFile, output);
  const long long start = NowNs();
  DrainedRun cat = DrainedRun::Other(folder.Path(), {"cat", kCapturedFile});
  const bool ended = cat.DrainUntilExit(kReviewBoundMs) == 0 && cat.Bytes() == output.size();
  return ended ? MillisSince(start) / 1000.0 : 0;
}

ChildReport ReviewOnVirtualConsole(const std::string& folder, const std::string& answers) {
  ChildReport report;
  if (chdir(folder.c_str()) != 0) return report;
  RestartPeakMemory();
  VirtualConsole console;
  console.TypeKeys("cq");
  console.RedirectStdin(answers);
  ConsoleFiles files(console);
  Context ctx(console, files);
  const long long start = NowNs();
  try {
    report.status = RunProgram(ctx).status;
  } catch (const ScriptExhausted&) {
    report.status = -2;
  }
  report.seconds = MillisSince(start) / 1000.0;
  return report;
}

// In a forked child, so that its peak resident size (ru_maxrss) is its own.
// It begins as a copy of this process, its peak restarted from there; both
// children of a comparison are forked from the same state.
ReviewFigures ReviewInChild(const ScratchFolder& folder, const std::string& answers) {
  ReviewFigures figures;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return figures;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    ChildReport report = ReviewOnVirtualConsole(folder.Path(), answers);
    _exit(write(pipeFds[1], &report, sizeof report) == sizeof report ? 0 : 1);
  }
  close(pipeFds[1]);
  ChildReport report;
  const bool told = read(pipeFds[0], &report, sizeof report) == sizeof report;
  close(pipeFds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  figures.done = told && report.status == 0;
  figures.seconds = report.seconds;
  figures.peakKiB = usage.ru_maxrss;
  figures.cpuSeconds = CpuSeconds(usage);
  return figures;
}

// How the program runs on the pseudo-terminal: its environment, and the
// command that starts it (none, or valgrind's).
struct Launch {
  Environment env;
  std::vector<std::string> wrapper;
};

// The program itself, standard input from the answers' file, its output
// kept but not emulated, so that no emulator holds it back. Its ru_maxrss
// would keep the size of the forked harness before exec, so its peak is
// the VmHWM of the program's own image, read when the menu is back.
ReviewFigures ReviewOnPty(const ScratchFolder& folder, const Launch& launch) {
  ReviewFigures figures;
  DrainedRun run(folder.Path(), folder.Path() + "/" + kAnswersFile, {}, launch.env, launch.wrapper);
  if (!run.DrainUntilSeen(kMenuPrompt, 1, kReviewBoundMs)) return figures;
  run.StartCapture();
  const long long start = NowNs();
  run.Send("c");
  // The review is over once its files are in place and the program sleeps
  // at the menu: the menu's prompt need not come again, since what the
  // terminal shows may already be most of the menu.
  figures.done = run.DrainUntil(
      [&] { return folder.Exists(kBackupFile) && ProcessState(run.Pid()) == 'S'; }, kReviewBoundMs);
  figures.seconds = MillisSince(start) / 1000.0;
  figures.output = run.TakeCaptured();
  figures.peakKiB = ProcStatusNumber(std::to_string(run.Pid()), "VmHWM");
  run.Send("q");
  figures.done = run.DrainUntilExit(kReviewBoundMs) == 0 && figures.done;
  figures.cpuSeconds = CpuSeconds(run.Usage());
  return figures;
}

struct Place {
  const char* name;
  bool onPty;
};

// One review in a folder of its own.
ReviewFigures Review(const Place& place, const ReviewScript& script, const std::string& answers,
                     const Launch& launch = {}) {
  ScratchFolder folder;
  folder.Write(kScriptFile, script.text);
  folder.Write(kAnswersFile, answers);
  ReviewFigures figures =
      place.onPty ? ReviewOnPty(folder, launch) : ReviewInChild(folder, answers);
  figures.sameScript =
      folder.Read(kScriptFile) == script.text && folder.Read(kBackupFile) == script.text;
  figures.done = figures.done && figures.sameScript;
  return figures;
}

// Each ratio is taken in every one of a few runs, the program and cat in
// turn, and shown with its spread: on a shared machine one run says little.
constexpr int kRuns = 3;

// The review with every answer typed ahead takes them without a frame: it
// sends a few screens, not one for each answer. Its time is set against
// cat of what the same review sends when it draws every screen
// (BRINDSET_FRAME_MS=0), the bytes a terminal would be given to show them
// all; that review is set against cat of those same bytes too.
struct PtyRound {
  ReviewFigures typedAhead;
  ReviewFigures everyScreen;
  double catSeconds = 0;
  bool Done() const { return typedAhead.done && everyScreen.done && catSeconds > 0; }
};

PtyRound RoundOnPty(const ReviewScript& script, const std::string& answers) {
  const Place pty{"program on a pty", true};
  PtyRound round;
  round.typedAhead = Review(pty, script, answers);
  round.everyScreen = Review(pty, script, answers, {{{"BRINDSET_FRAME_MS", "0"}}, {}});
  round.catSeconds = CatSeconds(round.everyScreen.output);
  return round;
}

constexpr double kTypedAheadGoal = 1.5;

void ReportPty(const std::string& what, const std::vector<PtyRound>& rounds) {
  std::vector<double> typedAhead;
  std::vector<double> everyScreen;
  for (const PtyRound& r : rounds) {
    typedAhead.push_back(r.typedAhead.seconds / r.catSeconds);
    everyScreen.push_back(r.everyScreen.seconds / r.catSeconds);
  }
  const PtyRound& last = rounds.back();
  const double mb = static_cast<double>(last.everyScreen.output.size()) / 1e6;
  PrintFigure(what,
              Format("%s times cat of every screen; last run %.3f s, %zu bytes sent, against "
                     "%.3f s for %.1f MB",
                     Spread(typedAhead).c_str(), last.typedAhead.seconds,
                     last.typedAhead.output.size(), last.catSeconds, mb),
              "<= 1.5 times in every run", Percentile(typedAhead, 1) <= kTypedAheadGoal);
  PrintMeasure("  every screen drawn (BRINDSET_FRAME_MS=0)",
               Format("%s times cat of the same bytes; last run %.3f s for %.1f MB",
                      Spread(everyScreen).c_str(), last.everyScreen.seconds, mb));
}

// The program's instructions as callgrind counts them, for the whole run
// with every answer typed ahead (a count that the load does not move); 0
// when valgrind is not there or the run failed.
double CallgrindInstructions(const ReviewScript& script, const std::string& answers) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) return 0;
  ScratchFolder out;
  const std::string file = out.Path() + "/callgrind.out";
  const ReviewFigures figures =
      Review({"program on a pty", true}, script, answers,
             {{}, {"valgrind", "--tool=callgrind", "--quiet", "--callgrind-out-file=" + file}});
  if (!figures.done) return 0;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("summary:")) return std::atof(line.c_str() + 8);
  }
  return 0;
}

void ReportMemory(const char* how, const ReviewFigures& shortRun, const ReviewFigures& longRun) {
  const long growth = longRun.peakKiB - shortRun.peakKiB;
  PrintFigure(std::string("  peak memory, ") + how,
              Format("%ld KiB, %d lines %ld KiB: %+ld KiB", longRun.peakKiB, kShortScript,
                     shortRun.peakKiB, growth),
              "within 1 MiB", growth <= kMemoryGoalKiB && growth >= -kMemoryGoalKiB);
}

constexpr const char* kFailedReview =
    "a review did not end at the menu with the script kept as it was";

// S again and again on one configuration, ENTER at every prompt: the menu
// keys typed at once, the answers from redirected standard input.
constexpr int kSetups = 2000;
constexpr double kCatRatioGoal = 3.0;

struct SetupFigures {
  bool done = false;
  double seconds = 0;
  double catSeconds = 0;
  std::size_t bytes = 0;
};

SetupFigures SetupOnPty() {
  SetupFigures figures;
  ScratchFolder folder;
  folder.Write(kConfigFile, kConfig);
  std::string answers;
  for (int i = 0; i < kSetups * kSetupPrompts; ++i) answers += "\r\n";
  folder.Write(kAnswersFile, answers);
  DrainedRun run(folder.Path(), folder.Path() + "/" + kAnswersFile, {kConfigFile});
  if (!run.DrainUntilSeen(kMenuPrompt, 1, kWaitMs)) return figures;
  run.StartCapture();
  const long long start = NowNs();
  run.Send(std::string(kSetups, 's') + "q");
  const bool ended = run.DrainUntilExit(kReviewBoundMs) == 0;
  figures.seconds = MillisSince(start) / 1000.0;
  const std::string output = run.TakeCaptured();
  figures.done =
      ended && folder.Read(kConfigFile) == kConfig && folder.Read(kBackupOfConfig) == kConfig;
  figures.bytes = output.size();
  figures.catSeconds = CatSeconds(output);
  return figures;
}

// As many bare rewrites as S makes, in a folder of the same file system:
// what the disk alone takes for S's promise. 0 when one fails.
double BareRewritesSeconds() {
  ScratchFolder folder;
  folder.Write(kConfigFile, kConfig);
  const int folderFd = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return 0;
  const long long start = NowNs();
  bool done = true;
  for (int i = 0; i < kSetups && done; ++i) done = BareRewrite(folderFd);
  const double seconds = MillisSince(start) / 1000.0;
  close(folderFd);
  return done ? seconds : 0;
}

}  // namespace

// S's limit is the terminal's speed for its output and the disk's for its
// rewrites: cat of the output, and the same number of bare rewrites, in
// each run.
void RunSetupThroughput() {
  const std::string what = Format("S %d times, program on a pty", kSetups);
  std::vector<double> ratios;
  std::vector<double> catAlone;
  SetupFigures last;
  double bare = 0;
  for (int run = 0; run < kRuns; ++run) {
    last = SetupOnPty();
    bare = BareRewritesSeconds();
    if (!last.done || last.catSeconds <= 0 || bare <= 0) {
      PrintFailure(what,
                   "the runs did not end with Q and both files as they were, or cat or a "
                   "bare rewrite failed");
      return;
    }
    ratios.push_back(last.seconds / (last.catSeconds + bare));
    catAlone.push_back(last.seconds / last.catSeconds);
  }
  PrintFigure(what,
              Format("%s times cat + bare rewrites; last run %.2f s against %.3f s + %.3f s for "
                     "%zu bytes (%s times cat alone)",
                     Spread(ratios).c_str(), last.seconds, last.catSeconds, bare, last.bytes,
                     Spread(catAlone).c_str()),
              "<= 3 times cat + rewrites in every run", Percentile(ratios, 1) <= kCatRatioGoal);
}

struct Mix {
  const char* name;
  ScriptMix mix;
  double instructionGoal;  // in G
};

void ReviewMixOnPty(const Mix& mix, const ReviewScript& shortScript, const ReviewScript& longScript,
                    const std::string& answers) {
  const std::string what = std::string(mix.name) + ", program on a pty, answers typed ahead";
  std::vector<PtyRound> rounds;
  for (int run = 0; run < kRuns; ++run) {
    rounds.push_back(RoundOnPty(longScript, answers));
    if (!rounds.back().Done()) {
      PrintFailure(what, std::string(kFailedReview) + ", or cat failed");
      return;
    }
  }
  ReportPty(what, rounds);
  const double instructions = CallgrindInstructions(longScript, answers) / 1e9;
  if (instructions > 0) {
    PrintFigure("  instructions, callgrind, typed ahead",
                Format("%.2f G for the whole run", instructions),
                Format("<= %.1f G", mix.instructionGoal), instructions <= mix.instructionGoal);
  } else {
    PrintMeasure("  instructions, callgrind, typed ahead",
                 "not counted: no valgrind, or it failed");
  }
  const ReviewFigures shortRun = Review({"program on a pty", true}, shortScript, answers);
  if (!shortRun.done) {
    PrintFailure(what, kFailedReview);
    return;
  }
  ReportMemory("VmHWM", shortRun, rounds.back().typedAhead);
}

void ReviewMixInProcess(const Mix& mix, const ReviewScript& shortScript,
                        const ReviewScript& longScript, const std::string& answers) {
  const Place place{"virtual console", false};
  const std::string what = std::string(mix.name) + ", virtual console";
  const ReviewFigures shortRun = Review(place, shortScript, answers);
  const ReviewFigures longRun = Review(place, longScript, answers);
  if (!shortRun.done || !longRun.done) {
    PrintFailure(what, kFailedReview);
    return;
  }
  PrintMeasure(what,
               Format("%.0f lines/s (%d in %.2f s, CPU %.2f s)", kLongScript / longRun.seconds,
                      kLongScript, longRun.seconds, longRun.cpuSeconds));
  ReportMemory("ru_maxrss", shortRun, longRun);
}

void RunReviewThroughput() {
  PrintHeading("Review with ENTER at every prompt, answers from redirected standard input");
  const Mix mixes[] = {{"items only", ScriptMix::ItemsOnly, 1.0},
                       {"items + \"$\" checks", ScriptMix::WithChecks, 1.5}};
  for (const Mix& mix : mixes) {
    const ReviewScript shortScript = MakeScript(kShortScript, mix.mix);
    const ReviewScript longScript = MakeScript(kLongScript, mix.mix);
    // Both runs get the long review's answers, so that the answers' own
    // bytes (held in memory by the virtual console) weigh alike; the short
    // review leaves most of them unread.
    const std::string answers = ReviewAnswers(kScriptName, longScript.prompts);
    ReviewMixInProcess(mix, shortScript, longScript, answers);
    ReviewMixOnPty(mix, shortScript, longScript, answers);
  }
}
