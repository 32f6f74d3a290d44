// Start-up: from the harness starting the program (pseudo-terminal, fork,
// exec) until the emulated screen shows the complete menu; and the same
// for a trivial program with the same C++ runtime that writes the same
// bytes (the floor of any start), the two in turn.
#include "start_time.h"

#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kRuns = 21;
constexpr double kFloorGoal = 1.15;
constexpr const char* kName = "start to the complete menu";

// Milliseconds from the start until the menu is up, then Q; 0 when the
// menu did not come.
double StartMillis(const PtyOptions& options) {
  const long long start = NowNs();
  PtySession s(options);
  if (!MenuIsUp(s)) return 0;
  const double ms = MillisSince(start);
  s.Send("q");
  s.WaitForExit();
  return ms;
}

// The bytes the program sends for its menu on a fresh terminal.
std::string MenuBytes() {
  PtySession s;
  if (!MenuIsUp(s)) return {};
  std::string bytes = s.Output();
  s.Send("q");
  s.WaitForExit();
  return bytes;
}

}  // namespace

void RunStartTime() {
  PrintHeading("Start-up on the pseudo-terminal");
  const std::string bytes = MenuBytes();
  PtyOptions trivial;
  trivial.program = BRINDSET_TRIVIAL_MENU;
  trivial.args = {bytes};
  std::vector<double> ms;
  std::vector<double> floorMs;
  std::vector<double> ratios;
  for (int run = 0; run < kRuns && !bytes.empty(); ++run) {
    ms.push_back(StartMillis({}));
    floorMs.push_back(StartMillis(trivial));
    if (ms.back() <= 0 || floorMs.back() <= 0) break;
    ratios.push_back(ms.back() / floorMs.back());
  }
  if (ratios.size() != kRuns) {
    PrintFailure(kName, "the menu did not come, from the program or the trivial one");
    return;
  }
  const double median = Median(ms);
  PrintFigure(kName,
              Format("%.2f ms median, %.2f fastest, %.2f slowest (%d runs)", median,
                     Percentile(ms, 0), Percentile(ms, 1), kRuns),
              "< 10 ms median", median < 10.0);
  const double ratio = median / Median(floorMs);
  PrintFigure("  against a trivial program writing the same bytes",
              Format("%.2f times: %.2f ms median against %.2f (%zu bytes); run by run %s", ratio,
                     median, Median(floorMs), bytes.size(), Spread(ratios).c_str()),
              "<= 1.15 times the medians", ratio <= kFloorGoal);
}
