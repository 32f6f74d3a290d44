// Processor time while the program waits, from the child's resource usage
// when it has ended. Each run is the whole life of the program: start, the
// wait, Q; the share is of the run's whole time, start-up included.
#include "cpu_use.h"

#include <functional>

#include "bench_support.h"

namespace {

constexpr const char* kGoal = "< 1% of a core";
constexpr int kIdleMs = 10000;

struct WaitRun {
  const char* name;
  // Brings the menu-ready program through its wait; false when it failed.
  std::function<bool(PtySession&)> wait;
};

void MeasureRun(const WaitRun& run) {
  ScratchFolder folder;
  PtyOptions options;
  options.workingDirectory = folder.Path();
  const long long start = NowNs();
  PtySession s(options);
  if (!MenuIsUp(s) || !run.wait(s)) {
    PrintFailure(run.name, "the program did not come through its wait");
    return;
  }
  s.Send("q");
  if (s.WaitForExit() != 0) {
    PrintFailure(run.name, "the program did not end");
    return;
  }
  const double seconds = MillisSince(start) / 1000.0;
  const double cpu = CpuSeconds(s.Usage());
  const double share = 100.0 * cpu / seconds;
  PrintFigure(run.name, Format("%.3f s in %.2f s: %.2f%% of a core", cpu, seconds, share), kGoal,
              share < 1.0);
}

bool IdleAtMenu(PtySession& s) {
  s.WaitUntil([] { return false; }, kIdleMs);
  return true;
}

// A report that pauses: the command's key, a name that is not there, the
// report's text, then the menu back once the pause is over.
std::function<bool(PtySession&)> ReportPause(const std::string& key, const std::string& report) {
  return [key, report](PtySession& s) {
    s.Send(key);
    if (!ArrowPromptIsUp(s)) return false;
    s.Send("NOSUCH\r");
    if (!s.WaitForText(report)) return false;
    return MenuIsUp(s);
  };
}

}  // namespace

void RunCpuUse() {
  PrintHeading("Processor time while waiting (the child's user + system time)");
  const WaitRun runs[] = {
      {"idle at the menu, 10 s", IdleAtMenu},
      {"D, missing name: report pauses 5 s", ReportPause("d", "NOSUCH.DAT not found.")},
      {"C, missing script: pause of 5 s", ReportPause("c", "not found.  Returning to menu.")},
  };
  for (const WaitRun& run : runs) MeasureRun(run);
}
