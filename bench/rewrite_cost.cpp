// A rewrite's cost on the disk: C with ENTER at every prompt over a script
// of 100 lines, in process on the virtual console, so that the time is the
// program's and the disk's, not a terminal's. Each rewrite makes a backup
// (a second name), writes the new version beside the file, flushes it,
// renames it over the name and flushes the folder: two flushes. The same
// rewrite without the flushes shows what they cost. The folder is made in
// the temporary folder: point TMPDIR at another disk (a slow disk, a USB
// stick, a network folder) to measure there.
#include "rewrite_cost.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench_support.h"
#include "setup_run.h"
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
constexpr int kEntryRuns = 2001;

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

// Where a row runs: the files in the working folder, or in the drive
// folder C: (the working folder then `base`, empty).
struct Place {
  std::filesystem::path home;
  bool onDrive;
};

// The row's files in the place's folder.
void Furnish(const Place& place) {
  std::ofstream(place.home / "TALE.DAT", std::ios::binary) << Script();
  std::ofstream(place.home / "DOOR.CNF", std::ios::binary) << Lines(HandshakeForBios().before);
}

// One run of the row in the place, prepared untimed; -1 when it failed.
double RunAt(const FolderRow& row, const Place& place, const std::filesystem::path& base) {
  std::vector<std::string> answers = row.answers;
  if (place.onDrive && !answers.empty()) answers[0] = "c:" + answers[0];
  if (row.prepare != nullptr) row.prepare(place.home);
  std::filesystem::current_path(place.onDrive ? base : place.home);
  const double t = TimedRun(row.keys, answers, place.onDrive ? place.home.string() : "");
  std::filesystem::current_path(base);
  return t;
}

// The medians of the row in an empty place and in a crowded one, their
// runs taken in turn, so that what the disk does meanwhile falls on both
// alike; false when a run failed.
bool RowMedians(const FolderRow& row, const Place& empty, const Place& crowded,
                const std::filesystem::path& base, double& emptyMs, double& crowdedMs) {
  std::vector<double> times[2];
  for (int run = 0; run < kFolderRuns; ++run) {
    const double a = RunAt(row, empty, base);
    const double b = RunAt(row, crowded, base);
    if (a < 0 || b < 0) return false;
    times[0].push_back(a);
    times[1].push_back(b);
  }
  emptyMs = Median(times[0]);
  crowdedMs = Median(times[1]);
  return true;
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

// The file system's own part: one entry made and removed in the folder
// open as `folderFd`, as a claim makes and removes its file.
bool EntryMadeAndRemoved(int folderFd) {
  const int fd = openat(folderFd, ".entry", O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
  return fd >= 0 && close(fd) == 0 && unlinkat(folderFd, ".entry", 0) == 0;
}

// The medians in microseconds of `step` in the empty folder and in the
// crowded one, taken in turn; false when a step failed.
bool StepMedians(bool (*step)(int), const Place& empty, const Place& crowded, int runs,
                 double& emptyUs, double& crowdedUs) {
  const int fds[2] = {open(empty.home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                      open(crowded.home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  std::vector<double> us[2];
  bool done = fds[0] >= 0 && fds[1] >= 0;
  for (int run = 0; run < runs && done; ++run) {
    for (int i = 0; i < 2 && done; ++i) {
      const long long start = NowNs();
      done = step(fds[i]);
      us[i].push_back(MillisSince(start) * 1000);
    }
  }
  for (const int fd : fds) {
    if (fd >= 0) close(fd);
  }
  if (!done) return false;
  emptyUs = Median(us[0]);
  crowdedUs = Median(us[1]);
  return true;
}

// What the file system alone takes, in the working folders: one entry
// made and removed, and the bare durable rewrite of one file.
void PrintFileSystemsOwn(const Place& empty, const Place& crowded) {
  struct Step {
    const char* name;
    bool (*step)(int);
    int runs;
  };
  const Step steps[] = {{"one entry made and removed", EntryMadeAndRemoved, kEntryRuns},
                        {"the bare durable rewrite of one file", BareRewrite, kFolderRuns}};
  for (const Step& s : steps) {
    double a = 0;
    double b = 0;
    const std::string what = Format("the file system's own: %s", s.name);
    if (!StepMedians(s.step, empty, crowded, s.runs, a, b)) {
      PrintFailure(what, "a step failed");
      continue;
    }
    PrintMeasure(what, Format("%.1f us empty, %.1f us beside %d files: %.2f times", a, b,
                              kOtherFiles, b / a));
  }
}

// Each row in an empty folder and beside kOtherFiles files, the runs in
// turn: in the working folder, and in a drive folder (the working one
// empty then).
void RunFolderSizeCost() {
  PrintHeading("Cost against the folder's size (the working folder or a drive folder)");
  TempFolder base;  // entered while it lives, and empty
  TempFolder folders[4] = {TempFolder(TempFolder::Enter::No), TempFolder(TempFolder::Enter::No),
                           TempFolder(TempFolder::Enter::No), TempFolder(TempFolder::Enter::No)};
  const Place places[4] = {{folders[0].Path(), false},
                           {folders[1].Path(), false},
                           {folders[2].Path(), true},
                           {folders[3].Path(), true}};
  for (const Place& place : places) Furnish(place);
  Crowd(folders[1].Path());
  Crowd(folders[3].Path());
  for (const Place& place : {places[0], places[1]}) {
    std::ofstream(place.home / kConfigFile, std::ios::binary) << kConfig;
  }
  PrintFileSystemsOwn(places[0], places[1]);
  for (const FolderRow& row : FolderRows()) {
    for (std::size_t where = 0; where < 2; ++where) {
      double empty = 0;
      double crowded = 0;
      const char* name = where == 0 ? "the working folder" : "a drive folder";
      const Place& emptyPlace = places[2 * where];
      const Place& crowdedPlace = places[(2 * where) + 1];
      if (!RowMedians(row, emptyPlace, crowdedPlace, base.Path(), empty, crowded)) {
        PrintFailure(Format("%s, %s", row.name, name), "a run did not end as it should");
        continue;
      }
      PrintRatio(name, row, empty, crowded);
    }
  }
}
