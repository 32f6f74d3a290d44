// Bytes sent to draw the menu and the first screen of each command, against
// the same text printed plainly.
#include "screen_bytes.h"

#include <functional>

#include "app/main_menu.h"
#include "bench_support.h"
#include "console/prompts.h"
#include "platform/terminal/terminal_output.h"
#include "platform/virtual/console_files.h"
#include "platform/virtual/virtual_console.h"
#include "support/diffing_console.h"

namespace {

constexpr const char* kGoal = "<= 1.0 times";
constexpr const char* kMenuPrompt = "                 [ S,C,I,D,Q ] Please Enter Your Choice ===> ";

void PrintRatio(std::string_view name, std::size_t sent, std::size_t plain) {
  const double ratio = static_cast<double>(sent) / static_cast<double>(plain);
  PrintFigure(name, Format("%zu sent, %zu plain: %.2f times", sent, plain, ratio), kGoal,
              ratio <= 1.0);
}

// One screen: `before` brings the program to where the screen starts (the
// menu is up when it is called), `send` is the key that draws it and
// `drawn` waits until it stands complete. The plain text runs from the
// cursor before `send` (or the top left after a clear) to the cursor after.
struct ScreenStep {
  const char* name;
  std::function<bool(PtySession&)> before;
  std::string send;
  std::function<bool(PtySession&)> drawn;
  bool cleared;  // the screen is cleared first: its text starts at the top left
};

void MeasureStep(const ScreenStep& step) {
  ScratchFolder folder;
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s(options);
  if (!MenuIsUp(s) || !step.before(s)) {
    PrintFailure(step.name, "the program did not come to the screen before");
    return;
  }
  const ScreenPlace from = step.cleared ? ScreenPlace{1, 1} : CursorOf(s);
  const std::size_t mark = s.Output().size();
  s.Send(step.send);
  if (!step.drawn(s)) {
    PrintFailure(step.name, "the screen did not come");
    return;
  }
  PrintRatio(step.name, s.Output().size() - mark, PlainBytes(s, from));
}

bool Nothing(PtySession&) { return true; }
bool MenuBack(PtySession& s) { return MenuIsUp(s); }

// The S command up to the question whether a new configuration is made,
// answered with "Y".
bool UpToNewConfigReply(PtySession& s) {
  s.Send("s");
  if (!ArrowPromptIsUp(s)) return false;
  s.Send("NEWCFG\r");
  if (!CursorAfter(s, "create a new one (y/n)?")) return false;
  s.Send("Y");
  return CursorAfter(s, "(y/n)?Y");
}

bool FirstConfigPromptIsUp(PtySession& s) {
  return s.WaitUntil([&] { return s.Row(2).find("Driver type") != std::string::npos; }) &&
         ArrowPromptIsUp(s);
}

// D with an empty name returns to the menu at once.
bool UpToEmptyDeleteName(PtySession& s) {
  s.Send("d");
  return ArrowPromptIsUp(s);
}

void MenuOnFreshTerminal() {
  PtySession s;
  if (!MenuIsUp(s)) {
    PrintFailure("menu, fresh terminal", "the menu did not come");
    return;
  }
  PrintRatio("menu, fresh terminal", s.Output().size(), PlainBytes(s, {1, 1}));
  s.Send("q");
  s.WaitForExit();
}

// The menu drawn over a screen full of text, in process through the diff.
void MenuOverFullScreen() {
  DiffingConsole console;
  ConsoleFiles files(console);
  Context ctx(console, files);
  StartUp(ctx);
  for (int r = 0; r < 25; ++r) Write(ctx, std::string(80, '#'));
  console.TakeSent();
  ShowMainMenu(ctx);
  Write(ctx, kMenuPrompt);
  console.Send();  // the key poll's wait
  const std::size_t sent = console.TakeSent().size();
  std::size_t plain = std::string(kMenuPrompt).size();
  for (int r = 1; r <= 14; ++r) plain += console.Line(r).size() + 2;
  PrintRatio("menu, over a full screen (in process)", sent, plain);
}

}  // namespace

void RunScreenBytes() {
  PrintHeading("Bytes sent to draw a screen, against its text printed plainly with CR LF");
  MenuOnFreshTerminal();
  MenuOverFullScreen();
  const ScreenStep steps[] = {
      {"menu again, after D with no name", UpToEmptyDeleteName, "\r", MenuBack, true},
      {"S: name prompt after \"s\"", Nothing, "s", ArrowPromptIsUp, false},
      {"I: name prompt after \"i\"", Nothing, "i", ArrowPromptIsUp, false},
      {"C: name prompt after \"c\"", Nothing, "c", ArrowPromptIsUp, false},
      {"D: name prompt after \"d\"", Nothing, "d", ArrowPromptIsUp, false},
      {"S: first screen after a name and \"Y\"", UpToNewConfigReply, "\r", FirstConfigPromptIsUp,
       true},
  };
  for (const ScreenStep& step : steps) MeasureStep(step);
}
