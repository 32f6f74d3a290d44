// Start-up: from the harness starting the program (pseudo-terminal, fork,
// exec) until the emulated screen shows the complete menu.
#include "start_time.h"

#include <vector>

#include "bench_support.h"

namespace {

constexpr int kRuns = 21;
constexpr const char* kName = "start to the complete menu";

}  // namespace

void RunStartTime() {
  PrintHeading("Start-up on the pseudo-terminal");
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    const long long start = NowNs();
    PtySession s;
    if (!MenuIsUp(s)) {
      PrintFailure(kName, "the menu did not come");
      return;
    }
    ms.push_back(MillisSince(start));
    s.Send("q");
    s.WaitForExit();
  }
  const double median = Median(ms);
  PrintFigure(kName,
              Format("%.2f ms median, %.2f fastest, %.2f slowest (%d runs)", median,
                     Percentile(ms, 0), Percentile(ms, 1), kRuns),
              "< 10 ms median", median < 10.0);
}
