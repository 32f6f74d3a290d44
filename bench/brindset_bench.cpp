// Benchmarks of the terminal backend: bytes to draw the menu, processor
// time while idle at the menu, time to the complete menu. Each prints its
// figure with its goal.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/prompts.h"
#include "platform/terminal_output.h"
#include "platform/virtual_console.h"
#include "pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIdleMs = 10000;
constexpr int kStartRuns = 21;
constexpr const char* kPrompt = "                 [ S,C,I,D,Q ] Please Enter Your Choice ===> ";

bool MenuIsUp(PtySession& s) {
  return s.WaitUntil([&] {
    return s.CursorRow() == 15 && s.CursorColumn() == 62 &&
           s.Row(15).find("Please Enter Your Choice") != std::string::npos;
  });
}

// The menu's lines as plain text, each ended with CR LF, and the prompt.
std::size_t PlainMenuBytes() {
  VirtualConsole console;
  Context ctx(console);
  StartUp(ctx);
  ShowMainMenu(ctx);
  std::size_t bytes = 0;
  for (int r = 1; r <= 14; ++r) bytes += console.Line(r).size() + 2;
  return bytes + std::string(kPrompt).size();
}

// The screen driver's statements drawn by the diff, counting the bytes.
class CountingConsole : public VirtualConsole {
 public:
  void EndOfStatement() override {
    ScreenGrid grid(Rows());
    for (int r = 0; r < Rows(); ++r) {
      for (int c = 0; c < kScreenColumns; ++c) grid.Put(r, c, Cell(r + 1, c + 1), 7);
    }
    sent_ += RenderChanges(grid, {CursorRow() - 1, CursorColumn() - 1}, view_, clip_).size();
  }
  std::size_t TakeSent() { return std::exchange(sent_, 0); }

 private:
  TerminalView view_{25};
  Clip clip_{25, kScreenColumns};
  std::size_t sent_ = 0;
};

void MenuBytes() {
  const double plain = static_cast<double>(PlainMenuBytes());
  PtySession s;
  if (!MenuIsUp(s)) {
    std::printf("menu bytes: the menu did not come\n");
    return;
  }
  double sent = static_cast<double>(s.Output().size());
  std::printf("menu bytes, fresh terminal:     %4.0f sent, %4.0f plain: %.2f times (goal <= 1.0)\n",
              sent, plain, sent / plain);
  CountingConsole console;
  Context ctx(console);
  StartUp(ctx);
  for (int r = 0; r < 25; ++r) Write(ctx, std::string(80, '#'));
  console.TakeSent();
  ShowMainMenu(ctx);
  Write(ctx, kPrompt);
  double redraw = static_cast<double>(console.TakeSent());
  std::printf("menu bytes, over a full screen: %4.0f sent, %4.0f plain: %.2f times (goal <= 1.0)\n",
              redraw, plain, redraw / plain);
  s.Send("q");
  s.WaitForExit();
}

double Seconds(const struct timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

void IdleCpu() {
  PtySession s;
  if (!MenuIsUp(s)) {
    std::printf("idle processor time: the menu did not come\n");
    return;
  }
  s.WaitUntil([] { return false; }, kIdleMs);
  s.Send("q");
  if (s.WaitForExit() != 0) {
    std::printf("idle processor time: the program did not end\n");
    return;
  }
  double cpu = Seconds(s.Usage().ru_utime) + Seconds(s.Usage().ru_stime);
  std::printf("idle processor time over %d s:  %.3f s, %.2f%% of one core (goal < 1%%)\n",
              kIdleMs / 1000, cpu, 100.0 * cpu / (kIdleMs / 1000.0));
}

void TimeToMenu() {
  std::vector<double> ms;
  for (int run = 0; run < kStartRuns; ++run) {
    Clock::time_point start = Clock::now();
    PtySession s;
    if (!MenuIsUp(s)) {
      std::printf("time to the menu: the menu did not come\n");
      return;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    s.Send("q");
    s.WaitForExit();
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "time from start to the menu:   %.2f ms median, %.2f ms slowest of %d (goal < 10 ms)\n",
      ms[ms.size() / 2], ms.back(), kStartRuns);
}

}  // namespace

int main() {
  MenuBytes();
  TimeToMenu();
  IdleCpu();
  return 0;
}
