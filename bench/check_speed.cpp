// The check reads a file in pieces and keeps nothing per line, so its
// memory must not grow with the file; --show streams the items from a
// second reading, so neither must its. Each check runs in a forked child
// whose peak resident size is set against that of a 10-line script; the
// program's own peak is read at its exit (VmHWM of the image it runs, which
// nothing of the bench's size reaches). A script of 1,000,000 lines is
// checked through the program against cat of the same file. The
// branch graph is walked in time and space linear in its branches: a chain
// of 3,000 scripts that each branch back to the first is checked whole
// within a 48 MB address space.
#include "check_speed.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "bench_support.h"
#include "check/check_command.h"
#include "check/show_command.h"
#include "platform/dos_files/linux_file_reading.h"

namespace {

constexpr int kLongScript = 100000;
constexpr int kShortScript = 10;
constexpr double kGoalSeconds = 1.0;
constexpr long kMemoryGoalKiB = 1024;
constexpr int kChainScripts = 3000;
constexpr int kShortChain = 10;
constexpr rlim_t kChainAddressSpace = 48u << 20;
constexpr long kChainOutputGoal = 1000L * 1000;
constexpr int kMillionLines = 1000000;
constexpr int kRuns = 3;
constexpr double kCatRatioGoal = 30.0;
constexpr double kShowMemoryGoal = 2.0;  // times the file's size

// Every line kind, a "$" line after each question with every field in
// use and a branch to a script that is there.
std::string MakeCheckScript(int lines) {
  static const char* const kLines[] = {
      "%Bulletin number ",
      "&A comment on it ",
      "*A question on the bulletin ",
      "$03;20;W;RED;Y;20;60;500;010510;30;05;Y;NEXT.DAT;",
      "@A comment before the question ",
      "#What is your answer to question ",
      "$02;03;C;18;N;~;~;~;~;~;~;N;NONE;",
  };
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const std::string line = kLines[i % 7];
    text += line.back() == ' ' ? line + std::to_string(i) : line;
    text += "\r\n";
  }
  return text;
}

struct Figures {
  bool done = false;
  double seconds = 0;
  long peakKiB = 0;
};

// In a child, so that the peak is its own: the mode in process, its output
// thrown away.
Figures CheckInChild(const ScratchFolder& folder, bool show, const char* name = "BIG.DAT") {
  Figures figures;
  int fds[2];
  if (pipe(fds) != 0) return figures;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return figures;
  }
  if (pid == 0) {
    close(fds[0]);
    double seconds = -1;
    if (chdir(folder.Path().c_str()) == 0) {
      RestartPeakMemory();
      LinuxFileReading files([](std::string_view) { return std::optional<std::string>(); });
      const CheckOptions options{files, Charset::Ascii};
      const LineSink discard = [](std::string_view) {};
      const long long start = NowNs();
      const int status = show ? RunShowCommand(name, options, discard, discard)
                              : RunCheckCommand({name}, options, discard);
      // The chain's loops are warnings: status 0.
      seconds = status == 0 ? MillisSince(start) / 1000.0 : -1;
    }
    _exit(write(fds[1], &seconds, sizeof seconds) == sizeof seconds ? 0 : 1);
  }
  close(fds[1]);
  double seconds = -1;
  const bool told = read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  figures.done = told && seconds >= 0;
  figures.seconds = seconds;
  figures.peakKiB = usage.ru_maxrss;
  return figures;
}

// In a child about to run a program: the folder its working folder, its
// standard output thrown away; it ends at once when it cannot.
void IntoFolderQuietly(const ScratchFolder& folder) {
  const int null = open("/dev/null", O_WRONLY);
  if (chdir(folder.Path().c_str()) != 0 || null < 0) _exit(127);
  dup2(null, 1);
  close(null);
}

// A program run in the folder, standard output to /dev/null: its time.
Figures RunProgram(const ScratchFolder& folder, const std::vector<const char*>& argv) {
  Figures figures;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const char* arg : argv) args.push_back(const_cast<char*>(arg));
  args.push_back(nullptr);
  const long long start = NowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    IntoFolderQuietly(folder);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  figures.seconds = MillisSince(start) / 1000.0;
  figures.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return figures;
}

Figures CheckThroughTheProgram(const ScratchFolder& folder) {
  return RunProgram(folder, {BRINDSET_BINARY, "--check", "BIG.DAT"});
}

// The peak resident size, in KiB, of a child that asked to be traced
// before its exec, read when it stops at its exit while its memory is
// still there: the program's own, for the exec started it afresh (the
// rusage of a forked child carries the forking process's size across the
// exec). `status` is its exit status; -1 when the peak could not be read.
long PeakAtExit(pid_t pid, int& status) {
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;  // at its exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
  long peak = -1;
  int signal = 0;
  while (ptrace(PTRACE_CONT, pid, nullptr, signal) == 0 && waitpid(pid, &status, 0) == pid) {
    if (!WIFSTOPPED(status)) break;
    signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = ProcStatusNumber(std::to_string(pid), "VmHWM");
    }
  }
  if (!WIFEXITED(status)) waitpid(pid, &status, 0);
  return peak;
}

// The program's peak resident size, in KiB, read when it exits; -1 when
// it could not be read or the run failed.
long FreshPeakKiB(const ScratchFolder& folder, const char* mode) {
  const pid_t pid = fork();
  if (pid == 0) {
    IntoFolderQuietly(folder);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(127);
    execl(BRINDSET_BINARY, BRINDSET_BINARY, mode, "BIG.DAT", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  const long peak = PeakAtExit(pid, status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

Figures Run(int lines, bool show) {
  ScratchFolder folder;
  folder.Write("BIG.DAT", MakeCheckScript(lines));
  folder.Write("NEXT.DAT", "#Next\r\n$\r\n");
  return CheckInChild(folder, show);
}

void Report(const char* what, const Figures& shortRun, const Figures& longRun, bool flat) {
  if (!shortRun.done || !longRun.done) {
    PrintFailure(what, "a check did not end with status 0");
    return;
  }
  PrintFigure(what, Format("%.3f s (%.0f lines/s)", longRun.seconds, kLongScript / longRun.seconds),
              "under 1 s", longRun.seconds < kGoalSeconds);
  const long growth = longRun.peakKiB - shortRun.peakKiB;
  const std::string memory = Format("%ld KiB, %d lines %ld KiB: %+ld KiB", longRun.peakKiB,
                                    kShortScript, shortRun.peakKiB, growth);
  if (!flat) {
    PrintMeasure("  peak memory, ru_maxrss", memory);
    return;
  }
  PrintFigure("  peak memory, ru_maxrss", memory, "within 1 MiB",
              growth <= kMemoryGoalKiB && growth >= -kMemoryGoalKiB);
}

// A configuration whose initial script starts a chain of scripts, each
// branching to the next and back to the first.
void WriteChain(const ScratchFolder& folder, int scripts) {
  folder.Write("CHAIN.CNF",
               "INTERRUPT\r\nBBS\r\nYES\r\nYES\r\nYES\r\nCHAIN.CNF\r\nCHAIN.CNF\r\n"
               "CHAIN.CNF\r\nS1.DAT\r\n0\r\n~\r\n~\r\n~\r\n~\r\n~\r\n~\r\nReady?\r\n");
  const std::string back = "$01;68;N;NONE;N;~;~;~;~;~;~;Y;S1.DAT;\r\n";
  for (int i = 1; i <= scripts; ++i) {
    std::string text = "#Q\r\n" + back;
    if (i < scripts) {
      text += "#R\r\n$01;68;N;NONE;N;~;~;~;~;~;~;Y;S" + std::to_string(i + 1) + ".DAT;\r\n";
    }
    folder.Write("S" + std::to_string(i) + ".DAT", text);
  }
}

struct ChainRun {
  bool done = false;
  double seconds = 0;
  long peakKiB = 0;
  long outputBytes = 0;
};

// The program on the chain under the address-space limit, its report to a
// file beside the chain; its peak memory its own, read at its exit.
ChainRun ChainThroughTheProgram(const ScratchFolder& folder) {
  ChainRun run;
  const std::string report = folder.Path() + "/REPORT.TXT";
  const long long start = NowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const struct rlimit limit = {kChainAddressSpace, kChainAddressSpace};
    if (chdir(folder.Path().c_str()) != 0 || out < 0 || setrlimit(RLIMIT_AS, &limit) != 0 ||
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
      _exit(127);
    }
    dup2(out, 1);
    close(out);
    execl(BRINDSET_BINARY, BRINDSET_BINARY, "--check", "CHAIN.CNF", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  run.peakKiB = PeakAtExit(pid, status);
  run.seconds = MillisSince(start) / 1000.0;
  run.done = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.peakKiB >= 0;
  struct stat st {};
  run.outputBytes = stat(report.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  return run;
}

void RunChain() {
  PrintHeading(
      "Checking a chain of 3,000 scripts, each branching to the next and back to the first");
  ScratchFolder shortChain;
  WriteChain(shortChain, kShortChain);
  ScratchFolder chain;
  WriteChain(chain, kChainScripts);
  const Figures small = CheckInChild(shortChain, false, "CHAIN.CNF");
  const Figures big = CheckInChild(chain, false, "CHAIN.CNF");
  if (!small.done || !big.done) {
    PrintFailure("the chain, in process", "a check did not end with status 0");
    return;
  }
  PrintFigure("--check of the chain, in process", Format("%.3f s", big.seconds), "under 1 s",
              big.seconds < kGoalSeconds);
  PrintMeasure("  peak memory, ru_maxrss",
               Format("%ld KiB, %d scripts %ld KiB: %+ld KiB", big.peakKiB, kShortChain,
                      small.peakKiB, big.peakKiB - small.peakKiB));
  const ChainRun program = ChainThroughTheProgram(chain);
  if (!program.done) {
    PrintFailure("the chain through the program", "it did not end with status 0 under 48 MB");
    return;
  }
  PrintFigure("  the program, in 48 MB of address space",
              Format("%.3f s, start and exit included", program.seconds), "under 1 s",
              program.seconds < kGoalSeconds);
  PrintFigure("  its report", Format("%ld bytes", program.outputBytes), "under 1 MB",
              program.outputBytes >= 0 && program.outputBytes < kChainOutputGoal);
  PrintMeasure("  its peak memory, VmHWM at its exit", Format("%ld KiB", program.peakKiB));
}

// The fastest of three runs of each, side by side, and the spread of the
// ratio over the runs.
void RunMillion() {
  PrintHeading("Checking a script of 1,000,000 lines through the program, against cat of it");
  ScratchFolder folder;
  const std::string text = MakeCheckScript(kMillionLines);
  folder.Write("BIG.DAT", text);
  folder.Write("NEXT.DAT", "#Next\r\n$\r\n");
  std::vector<double> checks;
  std::vector<double> cats;
  std::vector<double> ratios;
  for (int run = 0; run < kRuns; ++run) {
    const Figures check = CheckThroughTheProgram(folder);
    const Figures cat = RunProgram(folder, {"/bin/cat", "BIG.DAT"});
    if (!check.done || !cat.done) {
      PrintFailure("--check of 1,000,000 lines", "a run did not end with status 0");
      return;
    }
    checks.push_back(check.seconds);
    cats.push_back(cat.seconds);
    ratios.push_back(check.seconds / cat.seconds);
  }
  const double best =
      *std::min_element(checks.begin(), checks.end()) / *std::min_element(cats.begin(), cats.end());
  PrintFigure("--check, fastest of 3",
              Format("%.1f times cat: %.3f s against %.4f s for %.1f MB (runs %.1f to %.1f)", best,
                     *std::min_element(checks.begin(), checks.end()),
                     *std::min_element(cats.begin(), cats.end()), text.size() / 1e6,
                     *std::min_element(ratios.begin(), ratios.end()),
                     *std::max_element(ratios.begin(), ratios.end())),
              "<= 30 times cat", best <= kCatRatioGoal);
}

// --show of 100,000 and of 1,000,000 lines, each peak read at the
// program's exit.
void RunShowMemory() {
  PrintHeading("--show through the program: its peak memory at its exit (VmHWM)");
  long peaks[2] = {-1, -1};
  std::size_t sizes[2] = {0, 0};
  const int lines[2] = {kLongScript, kMillionLines};
  for (int i = 0; i < 2; ++i) {
    ScratchFolder folder;
    const std::string text = MakeCheckScript(lines[i]);
    sizes[i] = text.size();
    folder.Write("BIG.DAT", text);
    folder.Write("NEXT.DAT", "#Next\r\n$\r\n");
    peaks[i] = FreshPeakKiB(folder, "--show");
  }
  if (peaks[0] < 0 || peaks[1] < 0) {
    PrintFailure("--show's peak memory", "a run failed, or its peak could not be read");
    return;
  }
  const double times = static_cast<double>(peaks[0]) * 1024 / static_cast<double>(sizes[0]);
  PrintFigure("--show of 100,000 lines",
              Format("%ld KiB for a file of %zu KiB: %.2f times", peaks[0], sizes[0] / 1024, times),
              "<= 2 times the file", times <= kShowMemoryGoal);
  const long growth = peaks[1] - peaks[0];
  PrintFigure("  of 1,000,000 lines",
              Format("%ld KiB for a file of %zu KiB: %+ld KiB", peaks[1], sizes[1] / 1024, growth),
              "within 1 MiB of 100,000 lines", growth <= kMemoryGoalKiB);
}

}  // namespace

void RunCheckSpeed() {
  PrintHeading(
      "Checking a script of 100,000 lines (every line kind, a branch in every other check)");
  Report("--check, in process", Run(kShortScript, false), Run(kLongScript, false), true);
  Report("--show, in process, output thrown away", Run(kShortScript, true), Run(kLongScript, true),
         true);
  ScratchFolder folder;
  folder.Write("BIG.DAT", MakeCheckScript(kLongScript));
  folder.Write("NEXT.DAT", "#Next\r\n$\r\n");
  const Figures program = CheckThroughTheProgram(folder);
  if (!program.done) {
    PrintFailure("--check through the program", "it did not end with status 0");
    return;
  }
  PrintFigure("--check through the program",
              Format("%.3f s, start and exit included", program.seconds), "under 1 s",
              program.seconds < kGoalSeconds);
  RunChain();
  RunMillion();
  RunShowMemory();
}
