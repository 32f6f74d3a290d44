#include "bench_support.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kMenuRow = 15;
constexpr int kMenuColumn = 62;
constexpr int kAnswerColumn = 9;

}  // namespace

// The figures make one table on standard output, in Markdown, for the
// documents to quote as it stands; each group opens with a row of its name.
void PrintHeading(std::string_view group) {
  std::printf("| **%.*s** | | | |\n", static_cast<int>(group.size()), group.data());
}

namespace {

// A view need not end in a null, so its length goes along as the precision. The flush puts a
// finished row out before the next measurement begins.
void PrintRow(std::string_view name, const std::string& figure, std::string_view goal,
              std::string_view verdict) {
  std::printf("| %.*s | %s | %.*s | %.*s |\n", static_cast<int>(name.size()), name.data(),
              figure.c_str(), static_cast<int>(goal.size()), goal.data(),
              static_cast<int>(verdict.size()), verdict.data());
  (void)std::fflush(stdout);
}

}  // namespace

void PrintFigure(std::string_view name, const std::string& figure, std::string_view goal,
                 bool met) {
  PrintRow(name, figure, goal, met ? "met" : "MISSED");
}

void PrintMeasure(std::string_view name, const std::string& figure) {
  PrintRow(name, figure, "(no goal)", "");
}

void PrintFailure(std::string_view name, std::string_view why) {
  std::printf("| %.*s | not measured: %.*s | | |\n", static_cast<int>(name.size()), name.data(),
              static_cast<int>(why.size()), why.data());
  (void)std::fflush(stdout);
}

std::string Format(const char* format, ...) {
  // Longer text is cut to 255 characters and the terminator.
  char text[256];
  va_list args;
  va_start(args, format);
  (void)std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

bool MenuShows(const PtySession& s) {
  if (s.CursorRow() != kMenuRow || s.CursorColumn() != kMenuColumn) return false;
  if (!s.Row(kMenuRow).ends_with("Please Enter Your Choice ===>")) return false;
  for (int r = kMenuRow + 1; r <= s.ScreenRows(); ++r) {
    if (!s.Row(r).empty()) return false;
  }
  return true;
}

bool MenuIsUp(PtySession& s, int timeoutMs) {
  return s.WaitUntil([&] { return MenuShows(s); }, timeoutMs);
}

// The row is compared without its trailing blank: seven characters of arrow and one blank leave
// the cursor in column 9.
bool ArrowPromptIsUp(PtySession& s) {
  return s.WaitUntil(
      [&] { return s.CursorColumn() == kAnswerColumn && s.Row(s.CursorRow()) == "------>"; });
}

bool CursorAfter(PtySession& s, std::string_view ending) {
  return s.WaitUntil([&] {
    std::string row = s.Row(s.CursorRow());
    return row.size() >= ending.size() && row.ends_with(ending) &&
           static_cast<int>(row.size()) + 1 == s.CursorColumn();
  });
}

ScreenPlace CursorOf(const PtySession& s) { return {s.CursorRow(), s.CursorColumn()}; }

// Expects `from` at or before the cursor. From row 3, column 9 to row 5, column 4, with 20
// characters on row 3 and none on row 4: 12 + 2, then 0 + 2, then 3, so 19 bytes.
std::size_t PlainBytes(const PtySession& s, ScreenPlace from) {
  const ScreenPlace to = CursorOf(s);
  std::size_t bytes = 0;
  for (int r = from.row; r <= to.row; ++r) {
    std::string text = s.Row(r);
    const std::size_t start = r == from.row ? static_cast<std::size_t>(from.column - 1) : 0;
    text = start < text.size() ? text.substr(start) : std::string();
    if (r == to.row) {
      // Up to the cursor, blanks included: the prompt's last blank is sent.
      bytes += static_cast<std::size_t>(to.column - 1) - start;
    } else {
      bytes += text.size() + 2;
    }
  }
  return bytes;
}

long ProcStatusNumber(const std::string& pid, const char* field) {
  std::ifstream status("/proc/" + pid + "/status");
  // The colon keeps a field from matching a longer name that begins the same way.
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(prefix)) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

void RestartPeakMemory() {
  // Trimming comes first: free heap pages still resident would otherwise count in the new peak.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

double CpuSeconds(const struct rusage& usage) {
  auto seconds = [](const struct timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

std::string Spread(const std::vector<double>& values) {
  char text[96];
  (void)std::snprintf(text, sizeof text, "%.2f (%.2f to %.2f over %zu runs)", Median(values),
                      Percentile(values, 0), Percentile(values, 1), values.size());
  return text;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The nearest rank, with halves rounded up: of 200 values, 0.9 gives index 179 (from 179.1) and
  // 0.5 gives index 100 (from 99.5), the upper of the middle two.
  auto at = static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)));
  return values[std::min(at, values.size() - 1)];
}

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double MillisSince(long long startNs) { return static_cast<double>(NowNs() - startNs) / 1e6; }
