// S at its floor. The system calls of one S: the program on a
// pseudo-terminal under strace, S's run a few times and many times, the
// difference divided by the S's between (the start and the end fall out);
// the writes to files among them. S's time on tmpfs, where a flush costs
// nothing, against the bare durable rewrite in the same folder: in process
// on the virtual console, so that no terminal is timed.
#include "setup_floor.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "bench_support.h"
#include "pty_drain.h"
#include "review_throughput.h"
#include "setup_run.h"
#include "support/console_files.h"

namespace {

// The two traced runs (their S's), how long one may take, and the goals
// per S: calls, and writes to files.
struct Traced {
  int few;
  int many;
  int boundMs;
  double callsGoal;
  double writesGoal;
};
constexpr Traced kTraced{1, 11, 120000, 25, 1};
// Traced runs of each count: the keys typed at once reach the program in
// one read or in two as the terminal delivers them, which S has no part
// in; the run with the fewest calls is the one counted.
constexpr int kTracedRuns = 3;
// The S's of one run on tmpfs, the runs, and the goal against the bare
// rewrites.
struct OnTmpfs {
  int setups;
  int runs;
  double goal;
};
constexpr OnTmpfs kTmpfs{300, 3, 2.0};
constexpr long kTmpfsMagic = 0x01021994;

// What strace saw of a run: every call, and the writes to files (not to
// the terminal or a pipe).
struct TraceCount {
  long calls = 0;
  long fileWrites = 0;
};

// The number after " = " at the end of a traced call; -1 when it failed.
long ResultOf(std::string_view call) {
  const std::size_t at = call.rfind(" = ");
  return at == std::string_view::npos ? -1 : std::atol(call.data() + at + 3);
}

// The first argument of a call as a number: its descriptor.
long FirstArgument(std::string_view call) {
  const std::size_t open = call.find('(');
  return open == std::string_view::npos ? -1 : std::atol(call.data() + open + 1);
}

// Counts one traced line (its process number taken off). A call that
// another process interrupted is counted once, at its start; a file is
// one that an openat gave, outside /dev.
void CountLine(std::string_view call, TraceCount& count, std::set<long>& files) {
  if (call.starts_with("+++") || call.starts_with("---") ||
      call.find("resumed>") != std::string_view::npos) {
    return;
  }
  ++count.calls;
  if (call.starts_with("openat(") && call.find("\"/dev/") == std::string_view::npos) {
    const long fd = ResultOf(call);
    if (fd >= 0) files.insert(fd);
  } else if (call.starts_with("close(")) {
    files.erase(FirstArgument(call));
  } else if (call.starts_with("write(") && files.count(FirstArgument(call)) != 0) {
    ++count.fileWrites;
  }
}

TraceCount CountTrace(const std::string& file) {
  TraceCount count;
  std::set<long> files;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::string_view call = line;
    const std::size_t blank = call.find(' ');
    if (blank == std::string_view::npos) continue;
    call.remove_prefix(blank);
    while (call.starts_with(' ')) call.remove_prefix(1);
    CountLine(call, count, files);
  }
  return count;
}

// `setups` S's with ENTER at every prompt, the configuration named on the
// command line, the program under strace -f.
std::optional<TraceCount> TracedSetups(int setups) {
  ScratchFolder folder;
  ScratchFolder traces;
  folder.Write(kConfigFile, kConfig);
  std::string answers;
  for (int i = 0; i < setups * kSetupPrompts; ++i) answers += "\r\n";
  traces.Write("answers.txt", answers);
  const std::string trace = traces.Path() + "/trace.out";
  {
    DrainedRun run(folder.Path(), traces.Path() + "/answers.txt", {kConfigFile}, {},
                   {"strace", "-f", "-qq", "-o", trace});
    if (!run.DrainUntilSeen(kMenuPrompt, 1, kTraced.boundMs)) return std::nullopt;
    run.Send(std::string(static_cast<std::size_t>(setups), 's') + "q");
    if (run.DrainUntilExit(kTraced.boundMs) != 0) return std::nullopt;
  }
  const TraceCount count = CountTrace(trace);
  if (folder.Read(kConfigFile) != kConfig || count.calls == 0) return std::nullopt;
  return count;
}

// The traced run of `setups` S's with the fewest calls; none when a run
// could not be traced.
std::optional<TraceCount> FewestCalls(int setups) {
  std::optional<TraceCount> fewest;
  for (int run = 0; run < kTracedRuns; ++run) {
    const std::optional<TraceCount> count = TracedSetups(setups);
    if (!count) return std::nullopt;
    if (!fewest || count->calls < fewest->calls) fewest = count;
  }
  return fewest;
}

void ReportCalls() {
  const char* what = "system calls per S, strace on the pty";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    PrintMeasure(what, "not counted: no strace");
    return;
  }
  const std::optional<TraceCount> few = FewestCalls(kTraced.few);
  const std::optional<TraceCount> many = FewestCalls(kTraced.many);
  if (!few || !many) {
    PrintMeasure(what, "not counted: strace could not trace the program, or S did not end well");
    return;
  }
  const double between = kTraced.many - kTraced.few;
  const double calls = static_cast<double>(many->calls - few->calls) / between;
  const double writes = static_cast<double>(many->fileWrites - few->fileWrites) / between;
  PrintFigure(what,
              Format("%.1f (%ld calls for %d S, %ld for %d)", calls, many->calls, kTraced.many,
                     few->calls, kTraced.few),
              "<= 25", calls <= kTraced.callsGoal);
  PrintFigure("  writes to files per S", Format("%.1f", writes), "1 (the new version)",
              writes <= kTraced.writesGoal);
}

// A folder of its own on tmpfs, entered while it lives; none (`Made()`
// false, with the reason) where /dev/shm is not tmpfs.
class TmpfsFolder {
 public:
  TmpfsFolder() {
    struct statfs fs {};
    if (statfs("/dev/shm", &fs) != 0 || static_cast<long>(fs.f_type) != kTmpfsMagic) {
      why_ = "/dev/shm is not tmpfs here";
      return;
    }
    char name[] = "/dev/shm/brindset-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      why_ = "no folder could be made in /dev/shm";
      return;
    }
    path_ = name;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TmpfsFolder() {
    if (path_.empty()) return;
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TmpfsFolder(const TmpfsFolder&) = delete;
  TmpfsFolder& operator=(const TmpfsFolder&) = delete;
  bool Made() const { return !path_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  std::string path_;
  std::filesystem::path previous_;
  std::string why_;
};

// The S's of a tmpfs run in one run of the program in the working folder, in
// process: seconds, or -1 when it did not end with the file as it was.
double InProcessSetups() {
  std::ofstream(kConfigFile, std::ios::binary) << kConfig;
  VirtualConsole console;
  ConsoleFiles files(console);
  Context ctx(console, files);
  for (int i = 0; i < kTmpfs.setups; ++i) {
    console.AddInputLine("CFG");
    for (int prompt = 0; prompt < kSetupPrompts; ++prompt) console.AddInputLine("");
  }
  console.TypeKeys(std::string(kTmpfs.setups, 's') + "q");
  const long long start = NowNs();
  const RunResult r = RunProgram(ctx);
  const double seconds = MillisSince(start) / 1000.0;
  std::ifstream in(kConfigFile, std::ios::binary);
  const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return r.status == 0 && held == kConfig ? seconds : -1;
}

// As many bare rewrites in the working folder: seconds, or -1.
double BareSetups() {
  std::ofstream(kConfigFile, std::ios::binary) << kConfig;
  const int folderFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return -1;
  const long long start = NowNs();
  bool done = true;
  for (int i = 0; i < kTmpfs.setups && done; ++i) done = BareRewrite(folderFd);
  const double seconds = MillisSince(start) / 1000.0;
  close(folderFd);
  return done ? seconds : -1;
}

void ReportTmpfs() {
  const std::string what = Format("S %d times on tmpfs, virtual console", kTmpfs.setups);
  const TmpfsFolder folder;
  if (!folder.Made()) {
    PrintMeasure(what, "not measured: " + folder.Why());
    return;
  }
  std::vector<double> ratios;
  double s = 0;
  double bare = 0;
  for (int run = 0; run < kTmpfs.runs; ++run) {
    s = InProcessSetups();
    bare = BareSetups();
    if (s <= 0 || bare <= 0) {
      PrintFailure(what, "S did not end with the file as it was, or a bare rewrite failed");
      return;
    }
    ratios.push_back(s / bare);
  }
  PrintFigure(what,
              Format("%s times the bare rewrites; last run %.1f ms against %.1f ms per 100",
                     Spread(ratios).c_str(), s * 1000 * 100 / kTmpfs.setups,
                     bare * 1000 * 100 / kTmpfs.setups),
              "<= 2 times in every run", Percentile(ratios, 1) <= kTmpfs.goal);
}

}  // namespace

void RunSetup() {
  RunSetupThroughput();
  ReportCalls();
  ReportTmpfs();
}
