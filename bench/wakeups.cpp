// Wake-ups are the program's voluntary context switches (each sleep that
// ends), counted from /proc/<pid>/status over the wait; nothing is sent to
// the program meanwhile.
#include "wakeups.h"

#include <functional>
#include <string>

#include "bench_support.h"

namespace {

constexpr int kIdleMs = 5000;

long Switches(const PtySession& s) {
  return ProcStatusNumber(std::to_string(s.Pid()), "voluntary_ctxt_switches");
}

struct Count {
  long switches;
  long long ns;
};

Count Now(const PtySession& s) { return {Switches(s), NowNs()}; }

void PrintRate(const char* name, Count from, Count to, const char* goal, double most) {
  const double seconds = static_cast<double>(to.ns - from.ns) / 1e9;
  const long wakeUps = to.switches - from.switches;
  const double rate = static_cast<double>(wakeUps) / seconds;
  PrintFigure(name, Format("%.2f per second (%ld in %.2f s)", rate, wakeUps, seconds), goal,
              rate <= most);
}

// Idle where the program waits for the operator.
void MeasureIdle(const char* name, const std::function<bool(PtySession&)>& bringTo) {
  ScratchFolder folder;
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s(options);
  if (!MenuIsUp(s) || !bringTo(s)) {
    PrintFailure(name, "the program did not come to its wait");
    return;
  }
  const Count from = Now(s);
  s.WaitUntil([] { return false; }, kIdleMs);
  PrintRate(name, from, Now(s), "0 per second", 0.0);
  s.Send("\x03");
  s.WaitForExit();
}

// D with a name that is not there: the report, then a pause of 5 s before
// the menu comes back.
void MeasurePause() {
  const char* name = "during a 5 s report pause";
  ScratchFolder folder;
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s(options);
  if (!MenuIsUp(s)) {
    PrintFailure(name, "the menu did not come");
    return;
  }
  s.Send("d");
  if (!ArrowPromptIsUp(s)) {
    PrintFailure(name, "the name prompt did not come");
    return;
  }
  s.Send("NOSUCH\r");
  if (!s.WaitForText("NOSUCH.DAT not found.")) {
    PrintFailure(name, "the report did not come");
    return;
  }
  const Count from = Now(s);
  if (!MenuIsUp(s)) {
    PrintFailure(name, "the menu did not come back");
    return;
  }
  PrintRate(name, from, Now(s), "<= 2 per second", 2.0);
  s.Send("q");
  s.WaitForExit();
}

}  // namespace

void RunWakeUps() {
  PrintHeading("Wake-ups while waiting (the program's voluntary context switches)");
  MeasureIdle("idle at the menu, 5 s", [](PtySession&) { return true; });
  MeasureIdle("idle at a prompt (D's name), 5 s", [](PtySession& s) {
    s.Send("d");
    return ArrowPromptIsUp(s);
  });
  MeasurePause();
}
