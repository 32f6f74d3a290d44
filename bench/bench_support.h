// What the benchmarks share: a figure printed beside its goal, the menu and
// a prompt as they arrive on the pseudo-terminal, the plain-text size of
// what a screen shows, and small sums over times.
#pragma once

#include <sys/resource.h>

#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

// A place on the screen, rows and columns from 1.
struct ScreenPlace {
  int row = 1;
  int column = 1;
  bool operator==(const ScreenPlace&) const = default;
};

// One line of the table: what was measured, the figure, the goal and
// whether the figure meets it.
void PrintHeading(std::string_view group);
void PrintFigure(std::string_view name, const std::string& figure, std::string_view goal, bool met);
// A figure that has no goal of its own.
void PrintMeasure(std::string_view name, const std::string& figure);
void PrintFailure(std::string_view name, std::string_view why);
// A figure formatted as printf would.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The menu is complete: its prompt on row 15 with nothing after it, the
// cursor after the prompt, and nothing below it.
bool MenuShows(const PtySession& s);
bool MenuIsUp(PtySession& s, int timeoutMs = kWaitMs);
// An answer is awaited after the arrow "------> " (the cursor in column 9).
bool ArrowPromptIsUp(PtySession& s);
// The cursor stands right after the text `ending` at the end of its row.
bool CursorAfter(PtySession& s, std::string_view ending);
ScreenPlace CursorOf(const PtySession& s);

// The screen's text from `from` up to the cursor as a plain print would
// send it: each row without its trailing blanks, rows ended by CR LF, the
// cursor's row up to the cursor.
std::size_t PlainBytes(const PtySession& s, ScreenPlace from);

// A number of /proc/<pid>/status: a size in KiB (VmRSS, VmHWM) or a count
// (voluntary_ctxt_switches); -1 when not found.
long ProcStatusNumber(const std::string& pid, const char* field);

// Gives back the heap's free memory and restarts the peak resident size
// (VmHWM, and with it this process's ru_maxrss) from the present size: a
// forked child's peak then leaves out what the parent had once used.
void RestartPeakMemory();

double CpuSeconds(const struct rusage& usage);
double Median(std::vector<double> values);
// Figures of several runs as "median (fastest to slowest over N runs)".
std::string Spread(const std::vector<double>& values);
double Percentile(std::vector<double> values, double share);
double MillisSince(long long startNs);
long long NowNs();
