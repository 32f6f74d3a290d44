// Review throughput. The answers come from redirected standard input: the
// script's name, then an empty line for every prompt. Each review runs in a
// process of its own whose peak memory is set against the review of a
// 10-line script with the same answers: memory must not grow with the file.
#include "review_throughput.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

}  // namespace

void RunSetupThroughput() {
  const std::string what = Format("S %d times, program on a pty", kSetups);
  ScratchFolder folder;
  folder.Write(kConfigFile, kConfig);
  std::string answers;
  for (int i = 0; i < kSetups * kSetupPrompts; ++i) answers += "\r\n";
  folder.Write(kAnswersFile, answers);
  DrainedRun run(folder.Path(), folder.Path() + "/" + kAnswersFile, {kConfigFile});
  if (!run.DrainUntilSeen(kMenuPrompt, 1, kWaitMs)) {
    PrintFailure(what, "the menu did not come");
    return;
  }
  run.StartCapture();
  const long long start = NowNs();
  run.Send(std::string(kSetups, 's') + "q");
  const bool done = run.DrainUntilExit(kReviewBoundMs) == 0;
  const double seconds = MillisSince(start) / 1000.0;
  const std::string output = run.TakeCaptured();
  if (!done || folder.Read(kConfigFile) != kConfig) {
    PrintFailure(what, "the runs did not end with Q and the configuration as it was");
    return;
  }
  PrintCatRatio(what, seconds, CatSeconds(folder, output), output.size());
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
      const ReviewFigures longRun = Review(place, longScript, answers);
      Report(std::string(mix.name) + ", " + place.name, place, shortRun, longRun);
    }
  }
}
