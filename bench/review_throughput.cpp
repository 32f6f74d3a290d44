// Review throughput. The answers come from redirected standard input: the
// script's name, then an empty line for every prompt. Each review runs in a
// process of its own whose peak memory is set against the review of a
// 10-line script with the same answers: memory must not grow with the file.
#include "review_throughput.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/program.h"
#include "bench_support.h"
#include "platform/virtual/console_files.h"
#include "platform/virtual/virtual_console.h"
#include "pty_drain.h"
#include "review_scripts.h"

namespace {

constexpr int kLongScript = 100000;
constexpr int kShortScript = 10;
constexpr int kReviewBoundMs = 600000;
constexpr long kMemoryGoalKiB = 1024;
constexpr const char* kScriptName = "BIG";
constexpr const char* kScriptFile = "BIG.DAT";
constexpr const char* kBackupFile = "BIG.BAK";
constexpr const char* kAnswersFile = "answers.txt";
// The menu's prompt: the second time it comes, the review is over.
constexpr const char* kMenuPrompt = "Please Enter Your Choice ===>";

struct ReviewFigures {
  bool done = false;
  double seconds = 0;
  double catSeconds = 0;  // cat of the same output through the same reader
  std::size_t bytes = 0;  // the output of the review
  double cpuSeconds = 0;  // of the whole run
  long peakKiB = 0;       // the peak resident size of the process that reviewed
  bool sameScript = false;
};

// What the forked child tells its parent.
struct ChildReport {
  int status = -1;
  double seconds = 0;
};

constexpr double kCatRatioGoal = 3.0;
constexpr const char* kCapturedFile = "captured.out";

// The same bytes through a pseudo-terminal of the same size, read by the
// same reader, sent by cat in the program's own modes: the terminal's own
// speed. From the fork to the end of the last byte.
double CatSeconds(const ScratchFolder& folder, const std::string& output) {
  folder.Write(kCapturedFile, output);
  const long long start = NowNs();
  DrainedRun cat = DrainedRun::Other(folder.Path(), {"cat", kCapturedFile});
  const bool ended = cat.DrainUntilExit(kReviewBoundMs) == 0 && cat.Bytes() == output.size();
  return ended ? MillisSince(start) / 1000.0 : 0;
}

void PrintCatRatio(const std::string& what, double seconds, double catSeconds, std::size_t bytes) {
  if (catSeconds <= 0) {
    PrintFailure(what, "cat of the same output did not end with every byte read");
    return;
  }
  const double ratio = seconds / catSeconds;
  PrintFigure(what,
              Format("%.2f times cat: %.2f s against %.3f s for %.1f MB", ratio, seconds,
                     catSeconds, static_cast<double>(bytes) / 1e6),
              "<= 3 times cat", ratio <= kCatRatioGoal);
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

// The program itself, standard input from the answers' file, its output
// counted but not emulated, so that no emulator holds it back. Its
// ru_maxrss would keep the size of the forked harness before exec, so its
// peak is the VmHWM of the program's own image, read when the menu is back.
ReviewFigures ReviewOnPty(const ScratchFolder& folder) {
  ReviewFigures figures;
  DrainedRun run(folder.Path(), folder.Path() + "/" + kAnswersFile);
  if (!run.DrainUntilSeen(kMenuPrompt, 1, kWaitMs)) return figures;
  run.StartCapture();
  const long long start = NowNs();
  run.Send("c");
  figures.done = run.DrainUntilSeen(kMenuPrompt, 2, kReviewBoundMs);
  figures.seconds = MillisSince(start) / 1000.0;
  const std::string output = run.TakeCaptured();
  figures.peakKiB = ProcStatusNumber(std::to_string(run.Pid()), "VmHWM");
  run.Send("q");
  figures.done = run.DrainUntilExit(kWaitMs) == 0 && figures.done;
  figures.cpuSeconds = CpuSeconds(run.Usage());
  figures.bytes = output.size();
  figures.catSeconds = CatSeconds(folder, output);
  return figures;
}

struct Place {
  const char* name;
  bool onPty;
};

ReviewFigures Review(const Place& place, const ReviewScript& script, const std::string& answers) {
  ScratchFolder folder;
  folder.Write(kScriptFile, script.text);
  folder.Write(kAnswersFile, answers);
  ReviewFigures figures = place.onPty ? ReviewOnPty(folder) : ReviewInChild(folder, answers);
  figures.sameScript =
      folder.Read(kScriptFile) == script.text && folder.Read(kBackupFile) == script.text;
  return figures;
}

// The fastest of a few runs, for the program and for cat alike: on a shared
// machine a run is only ever slowed down by others, never sped up.
constexpr int kRuns = 3;

ReviewFigures BestReview(const Place& place, const ReviewScript& script,
                         const std::string& answers) {
  ReviewFigures best = Review(place, script, answers);
  for (int run = 1; run < kRuns && place.onPty && best.done; ++run) {
    const ReviewFigures again = Review(place, script, answers);
    best.done = again.done && again.sameScript;
    best.seconds = std::min(best.seconds, again.seconds);
    best.catSeconds = std::min(best.catSeconds, again.catSeconds);
  }
  return best;
}

void Report(const std::string& what, const Place& place, const ReviewFigures& shortRun,
            const ReviewFigures& longRun) {
  if (!shortRun.done || !longRun.done || !shortRun.sameScript || !longRun.sameScript) {
    PrintFailure(what, "a review did not end at the menu with the script kept as it was");
    return;
  }
  if (place.onPty) {
    PrintCatRatio(what, longRun.seconds, longRun.catSeconds, longRun.bytes);
  } else {
    PrintMeasure(what,
                 Format("%.0f lines/s (%d in %.2f s, CPU %.2f s)", kLongScript / longRun.seconds,
                        kLongScript, longRun.seconds, longRun.cpuSeconds));
  }
  const long growth = longRun.peakKiB - shortRun.peakKiB;
  PrintFigure(std::string("  peak memory, ") + (place.onPty ? "VmHWM" : "ru_maxrss"),
              Format("%ld KiB, %d lines %ld KiB: %+ld KiB", longRun.peakKiB, kShortScript,
                     shortRun.peakKiB, growth),
              "within 1 MiB", growth <= kMemoryGoalKiB && growth >= -kMemoryGoalKiB);
}

// S again and again on one configuration, ENTER at every prompt: the menu
// keys typed at once, the answers from redirected standard input.
constexpr int kSetups = 2000;
constexpr int kSetupPrompts = 17;
constexpr const char* kConfigFile = "CFG.CNF";
constexpr const char* kConfig =
    "INTERRUPT\r\nLantern Harbor\r\nYES\r\nYES\r\nYES\r\nWELCOME\r\nCLOSE\r\n"
    "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG\r\nBASIC.DAT\r\n0\r\n"
    "~\r\n~\r\n~\r\n~\r\n~\r\n~\r\nWould you like to continue with registration?\r\n";
constexpr const char* kBackupOfConfig = "CFG.BAK";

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
  figures.catSeconds = CatSeconds(folder, output);
  return figures;
}

bool WriteWhole(int fd, std::string_view bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// One rewrite that keeps one backup generation and survives a power loss,
// done directly with the fewest calls: the file read, a new version created
// exclusively beside it, written and flushed, the file linked as the hidden
// backup, both renamed into place, the folder flushed.
bool BareRewrite(int folderFd) {
  char buffer[512];
  const int old = openat(folderFd, kConfigFile, O_RDONLY | O_CLOEXEC);
  const bool gotOld = old >= 0 && read(old, buffer, sizeof buffer) > 0;
  if (old >= 0) close(old);
  const int fresh = openat(folderFd, ".new", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fresh < 0) return false;
  const bool written = gotOld && WriteWhole(fresh, kConfig) && fsync(fresh) == 0;
  return close(fresh) == 0 && written && linkat(folderFd, kConfigFile, folderFd, ".bak", 0) == 0 &&
         renameat(folderFd, ".new", folderFd, kConfigFile) == 0 &&
         renameat(folderFd, ".bak", folderFd, kBackupOfConfig) == 0 && fsync(folderFd) == 0;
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
// rewrites: cat of the output, and the same number of bare rewrites.
void RunSetupThroughput() {
  const std::string what = Format("S %d times, program on a pty", kSetups);
  SetupFigures best = SetupOnPty();
  double bare = BareRewritesSeconds();
  for (int run = 1; run < kRuns && best.done; ++run) {
    const SetupFigures again = SetupOnPty();
    best.done = again.done;
    best.seconds = std::min(best.seconds, again.seconds);
    best.catSeconds = std::min(best.catSeconds, again.catSeconds);
    bare = std::min(bare, BareRewritesSeconds());
  }
  if (!best.done || best.catSeconds <= 0 || bare <= 0) {
    PrintFailure(what,
                 "the runs did not end with Q and both files as they were, or cat or a "
                 "bare rewrite failed");
    return;
  }
  const double limit = best.catSeconds + bare;
  PrintFigure(what,
              Format("%.2f times cat + bare rewrites: %.2f s against %.3f s + %.3f s for %.1f MB "
                     "(%.1f times cat alone)",
                     best.seconds / limit, best.seconds, best.catSeconds, bare,
                     static_cast<double>(best.bytes) / 1e6, best.seconds / best.catSeconds),
              "<= 3 times cat + rewrites", best.seconds / limit <= kCatRatioGoal);
}

void RunReviewThroughput() {
  PrintHeading("Review with ENTER at every prompt, answers from redirected standard input");
  const struct {
    const char* name;
    ScriptMix mix;
  } mixes[] = {{"items only", ScriptMix::ItemsOnly},
               {"items + \"$\" checks", ScriptMix::WithChecks}};
  const Place places[] = {{"virtual console", false}, {"program on a pty", true}};
  for (const auto& mix : mixes) {
    const ReviewScript shortScript = MakeScript(kShortScript, mix.mix);
    const ReviewScript longScript = MakeScript(kLongScript, mix.mix);
    // Both runs get the long review's answers, so that the answers' own
    // bytes (held in memory by the virtual console) weigh alike; the short
    // review leaves most of them unread.
    const std::string answers = ReviewAnswers(kScriptName, longScript.prompts);
    for (const Place& place : places) {
      const ReviewFigures shortRun = Review(place, shortScript, answers);
      const ReviewFigures longRun = BestReview(place, longScript, answers);
      Report(std::string(mix.name) + ", " + place.name, place, shortRun, longRun);
    }
  }
}
