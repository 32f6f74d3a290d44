// A rewrite's cost on the disk: C with ENTER at every prompt over a script
// of 100 lines, in process on the virtual console, so that the time is the
// program's and the disk's, not a terminal's. Each rewrite makes a backup
// (a second name), writes the new version beside the file, flushes it,
// renames it over the name and flushes the folder: two flushes. The same
// rewrite without the flushes shows what they cost. The folder is made in
// the temporary folder: point TMPDIR at another disk (a slow disk, a USB
// stick, a network folder) to measure there.
#include "rewrite_cost.h"

#include <fstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench_support.h"
#include "support/console_files.h"
#include "support/test_support.h"

namespace {

constexpr int kRuns = 41;
constexpr int kLines = 100;

std::string Script() {
  std::string text;
  for (int i = 0; i < kLines; ++i) text += "%BULLETIN LINE " + std::to_string(i) + "\r\n";
  return text;
}

// One review, timed; -1 when it did not end as it should.
double TimedReview(bool flushing) {
  VirtualConsole console;
  ConsoleFiles files(console);
  files.SetFlushing(flushing);
  Context ctx(console, files);
  console.AddInputLine("tale");
  for (int i = 0; i < kLines; ++i) console.AddInputLine("");
  console.TypeKeys("cq");
  const long long start = NowNs();
  RunResult r = RunProgram(ctx);
  const double ms = MillisSince(start);
  return r.status == 0 ? ms : -1;
}

bool Measure(bool flushing, std::vector<double>& ms) {
  std::ofstream("TALE.DAT", std::ios::binary) << Script();
  for (int run = 0; run < kRuns; ++run) {
    double t = TimedReview(flushing);
    if (t < 0) return false;
    ms.push_back(t);
  }
  return true;
}

}  // namespace

void RunRewriteCost() {
  PrintHeading("A rewrite on the disk (C over 100 lines, ENTER at every prompt)");
  {
    TempFolder folder;  // entered while it lives
    std::vector<double> flushed;
    std::vector<double> unflushed;
    if (!Measure(true, flushed) || !Measure(false, unflushed)) {
      PrintFailure("rewrite", "a review did not end as it should");
    } else {
      const double with = Median(flushed);
      const double without = Median(unflushed);
      PrintMeasure(
          "time per rewrite, flushed (as run)",
          Format("%.2f ms median, %.2f slowest (%d runs)", with, Percentile(flushed, 1), kRuns));
      PrintMeasure("time per rewrite, without the flushes",
                   Format("%.2f ms median, %.2f slowest", without, Percentile(unflushed, 1)));
      PrintMeasure("what the two flushes cost", Format("%.2f ms per rewrite", with - without));
      PrintMeasure("folder measured", folder.PathText());
    }
  }
}
