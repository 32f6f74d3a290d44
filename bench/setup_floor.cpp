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

constexpr int kFewSetups = 1;
constexpr int kManySetups = 11;
constexpr int kTracedBoundMs = 120000;
constexpr double kCallsGoal = 25;
constexpr double kWritesGoal = 1;
constexpr int kTmpfsSetups = 300;
constexpr int kTmpfsRuns = 3;
constexpr double kTmpfsGoal = 2.0;
constexpr long kTmpfsMagic = 0x01021994;

// What strace saw of a run: every call, and the writes to files (not to
// the terminal or a pipe).
struct TraceCount {
  bool done = false;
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
TraceCount TracedSetups(int setups) {
  ScratchFolder folder;
  ScratchFolder traces;
  folder.Write(kConfigFile, kConfig);
  std::string answers;
  for (int i = 0; i < setups * kSetupPrompts; ++i) answers += "\r\n";
  traces.Write("answers.txt", answers);
  const std::string trace = traces.Path() + "/trace.out";
  TraceCount count;
  {
    DrainedRun run(folder.Path(), traces.Path() + "/answers.txt", {kConfigFile}, {},
                   {"strace", "-f", "-qq", "-o", trace});
    if (!run.DrainUntilSeen(kMenuPrompt, 1, kTracedBoundMs)) return count;
    run.Send(std::string(static_cast<std::size_t>(setups), 's') + "q");
    if (run.DrainUntilExit(kTracedBoundMs) != 0) return count;
  }
  count = CountTrace(trace);
  count.done = folder.Read(kConfigFile) == kConfig && count.calls > 0;
  return count;
}

void ReportCalls() {
  const char* what = "system calls per S, strace on the pty";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    PrintMeasure(what, "not counted: no strace");
    return;
  }
  const TraceCount few = TracedSetups(kFewSetups);
  const TraceCount many = TracedSetups(kManySetups);
  if (!few.done || !many.done) {
    PrintMeasure(what, "not counted: strace could not trace the program, or S did not end well");
    return;
  }
  const double between = kManySetups - kFewSetups;
  const double calls = static_cast<double>(many.calls - few.calls) / between;
  const double writes = static_cast<double>(many.fileWrites - few.fileWrites) / between;
  PrintFigure(what,
              Format("%.1f (%ld calls for %d S, %ld for %d)", calls, many.calls, kManySetups,
                     few.calls, kFewSetups),
              "<= 25", calls <= kCallsGoal);
  PrintFigure("  writes to files per S", Format("%.1f", writes), "1 (the new version)",
              writes <= kWritesGoal);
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

// kTmpfsSetups S's in one run of the program in the working folder, in
// process: seconds, or -1 when it did not end with the file as it was.
double InProcessSetups() {
  std::ofstream(kConfigFile, std::ios::binary) << kConfig;
  VirtualConsole console;
  ConsoleFiles files(console);
  Context ctx(console, files);
  for (int i = 0; i < kTmpfsSetups; ++i) {
    console.AddInputLine("CFG");
    for (int prompt = 0; prompt < kSetupPrompts; ++prompt) console.AddInputLine("");
  }
  console.TypeKeys(std::string(kTmpfsSetups, 's') + "q");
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
  for (int i = 0; i < kTmpfsSetups && done; ++i) done = BareRewrite(folderFd);
  const double seconds = MillisSince(start) / 1000.0;
  close(folderFd);
  return done ? seconds : -1;
}

void ReportTmpfs() {
  const std::string what = Format("S %d times on tmpfs, virtual console", kTmpfsSetups);
  const TmpfsFolder folder;
  if (!folder.Made()) {
    PrintMeasure(what, "not measured: " + folder.Why());
    return;
  }
  std::vector<double> ratios;
  double s = 0;
  double bare = 0;
  for (int run = 0; run < kTmpfsRuns; ++run) {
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
                     Spread(ratios).c_str(), s * 1000 * 100 / kTmpfsSetups,
                     bare * 1000 * 100 / kTmpfsSetups),
              "<= 2 times in every run", Percentile(ratios, 1) <= kTmpfsGoal);
}

}  // namespace

void RunSetup() {
  RunSetupThroughput();
  ReportCalls();
  ReportTmpfs();
}
