// A rewrite's cost on the disk: C with ENTER at every prompt over a script
// of 100 lines, in process on the virtual console, so that the time is the
// program's and the disk's, not a terminal's. Each rewrite makes a backup
// (a second name), writes the new version beside the file, flushes it,
// renames it over the name and flushes the folder: two flushes. The same
// rewrite without the flushes shows what they cost. The folder is made in
// the temporary folder: point TMPDIR at another disk (a slow disk, a USB
// stick, a network folder) to measure there.
#include "rewrite_cost.h"

#include <filesystem>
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

// ---- the cost against the folder's size ----

constexpr int kOtherFiles = 100000;
constexpr int kFolderRuns = 31;

// The folder holds kOtherFiles empty files beside the command's own.
void Crowd(const std::filesystem::path& folder) {
  for (int i = 0; i < kOtherFiles; ++i) {
    std::ofstream(folder / Format("F%06d.TXT", i));
  }
}

// One run of the program: the keys typed at the menu, the answers read; its
// time, or -1 when it did not end as it should.
double TimedRun(const std::string& keys, const std::vector<std::string>& answers,
                const std::string& drive) {
  VirtualConsole console;
  if (!drive.empty()) console.SetEnv("BRINDSET_DRIVE_C", drive);
  ConsoleFiles files(console);
  Context ctx(console, files);
  for (const std::string& a : answers) console.AddInputLine(a);
  console.TypeKeys(keys + "q");
  const long long start = NowNs();
  RunResult r = RunProgram(ctx);
  const double ms = MillisSince(start);
  return r.status == 0 ? ms : -1;
}

struct FolderRow {
  const char* name;
  std::string keys;
  std::vector<std::string> answers;  // the first one names the file
  // Before each run, untimed, in the folder of the files: what the command
  // needs there (a script to delete, no script where one is made).
  void (*prepare)(const std::filesystem::path& home) = nullptr;
};

void NoNewScript(const std::filesystem::path& home) { std::filesystem::remove(home / "NEWS.DAT"); }

void AScriptToDelete(const std::filesystem::path& home) {
  std::ofstream(home / "GONE.DAT", std::ios::binary) << "#Going?\r\n";
}

std::vector<FolderRow> FolderRows() {
  std::vector<std::string> review = {"tale"};
  review.resize(1 + kLines);
  return {{"start and Q", "", {}},
          {"S (with the start)", "s", HandshakeForBios().answers},
          {"C over 100 lines (with the start)", "c", review},
          {"I of a new script (with the start)",
           "i",
           {"news", "", "welcome", "", "", "N", "Hello", "Your age?", "", "", "", "N"},
           NoNewScript},
          {"D (with the start)", "d", {"gone"}, AScriptToDelete}};
}

// The median time of the row in `folder`, its files there or, with
// `onDrive`, in the drive folder `drive` (the working folder then empty).
double RowMedian(const FolderRow& row, const std::filesystem::path& folder, bool onDrive) {
  std::vector<std::string> answers = row.answers;
  if (onDrive && !answers.empty()) answers[0] = "c:" + answers[0];
  const std::filesystem::path home = onDrive ? folder : std::filesystem::path(".");
  std::ofstream(home / "TALE.DAT", std::ios::binary) << Script();
  std::ofstream(home / "DOOR.CNF", std::ios::binary) << Lines(HandshakeForBios().before);
  std::vector<double> ms;
  for (int run = 0; run < kFolderRuns; ++run) {
    if (row.prepare != nullptr) row.prepare(home);
    const double t = TimedRun(row.keys, answers, onDrive ? folder.string() : std::string());
    if (t < 0) return -1;
    ms.push_back(t);
  }
  return Median(ms);
}

constexpr double kFolderGoal = 1.2;

void PrintRatio(const char* where, const FolderRow& row, double empty, double crowded) {
  PrintFigure(Format("%s, %s", row.name, where),
              Format("%.3f ms empty, %.3f ms beside %d files: %.2f times", empty, crowded,
                     kOtherFiles, crowded / empty),
              Format("<= %.1f times", kFolderGoal), crowded <= kFolderGoal * empty);
}

// Each row in an empty folder, then beside kOtherFiles files: in the
// working folder, and in a drive folder (the working one empty then).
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

// Each row in an empty folder, then beside kOtherFiles files: in the
// working folder, and in a drive folder (the working one empty then).
void RunFolderSizeCost() {
  PrintHeading("Cost against the folder's size (the working folder or a drive folder)");
  TempFolder work;  // entered while it lives
  TempFolder drive(TempFolder::Enter::No);
  const std::vector<FolderRow> rows = FolderRows();
  std::vector<double> times[4];  // working empty, drive empty, drive crowded, working crowded
  for (const FolderRow& row : rows) times[0].push_back(RowMedian(row, work.Path(), false));
  for (const FolderRow& row : rows) times[1].push_back(RowMedian(row, drive.Path(), true));
  Crowd(drive.Path());
  for (const FolderRow& row : rows) times[2].push_back(RowMedian(row, drive.Path(), true));
  Crowd(work.Path());
  for (const FolderRow& row : rows) times[3].push_back(RowMedian(row, work.Path(), false));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (times[0][i] < 0 || times[1][i] < 0 || times[2][i] < 0 || times[3][i] < 0) {
      PrintFailure(rows[i].name, "a run did not end as it should");
      continue;
    }
    PrintRatio("the working folder", rows[i], times[0][i], times[3][i]);
    PrintRatio("a drive folder", rows[i], times[1][i], times[2][i]);
  }
}
