// Keystroke to echo: at the name prompt of D, keys are written one at a
// time; each is timed until the line editor's echo stands on the emulated
// screen (the cursor where the key leaves it and the line as typed).
#include "echo_latency.h"

#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr const char* kName = "keystroke to echo, D name prompt";
constexpr int kKeys = 200;
constexpr int kRunLength = 20;  // letters typed, then as many backspaces
constexpr int kAnswerColumn = 9;
constexpr const char* kArrow = "------> ";
constexpr const char* kBackspace = "\x7f";  // what an xterm sends for the key

// One key and the time until the line shows `typed` with the cursor after it.
double TimeKey(PtySession& s, std::string_view key, const std::string& typed, bool& echoed) {
  const std::string row = std::string(kArrow) + typed;
  const int column = kAnswerColumn + static_cast<int>(typed.size());
  const long long start = NowNs();
  s.Send(key);
  echoed = s.WaitUntil([&] {
    if (s.CursorColumn() != column) return false;
    std::string shown = s.Row(s.CursorRow());
    return shown == row.substr(0, row.find_last_not_of(' ') + 1);
  });
  return MillisSince(start);
}

// Letters typed, then taken back, again and again.
bool TimeKeys(PtySession& s, std::vector<double>& ms) {
  std::string typed;
  for (int i = 0; i < kKeys; ++i) {
    const bool letter = i % (2 * kRunLength) < kRunLength;
    std::string key = letter ? std::string(1, static_cast<char>('A' + i % 26)) : kBackspace;
    if (letter) {
      typed += key;
    } else {
      typed.pop_back();
    }
    bool echoed = false;
    ms.push_back(TimeKey(s, key, typed, echoed));
    if (!echoed) return false;
  }
  return true;
}

}  // namespace

void RunEchoLatency() {
  PrintHeading("Keystroke to echo on the pseudo-terminal");
  ScratchFolder folder;
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s(options);
  std::vector<double> ms;
  bool atPrompt = MenuIsUp(s);
  if (atPrompt) {
    s.Send("d");
    atPrompt = ArrowPromptIsUp(s);
  }
  if (!atPrompt || !TimeKeys(s, ms)) {
    PrintFailure(kName, "an echo did not come");
    return;
  }
  const double median = Median(ms);
  PrintFigure(kName,
              Format("%.3f ms median, %.3f 90th, %.3f most, %zu keys", median, Percentile(ms, 0.9),
                     Percentile(ms, 1.0), ms.size()),
              "< 1 ms median", median < 1.0);
  s.Send("\r");
  if (MenuIsUp(s)) s.Send("q");
  s.WaitForExit();
}
