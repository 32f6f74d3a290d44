// Bytes sent to draw the menu and the first screen of each command, against
// the same text printed plainly.
#include "screen_bytes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_menu.h"
#include "bench_support.h"
#include "console/prompts.h"
#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal_output.h"
#include "platform/virtual/virtual_console.h"
#include "support/console_files.h"
#include "support/diffing_console.h"

namespace {

constexpr const char* kGoal = "<= 1.0 times";
constexpr const char* kMenuPrompt = "                 [ S,C,I,D,Q ] Please Enter Your Choice ===> ";

// A screen that blanks the text of the screen before it: printed plainly,
// its text would need the shortest blanking of a terminal first, the
// cursor to the top left and an erase to the end of the screen
// (`ESC [ H ESC [ J`). A screen that starts on an empty terminal needs none.
std::size_t BlankingBytes(const std::vector<std::string>& before) {
  for (const std::string& row : before) {
    if (!row.empty()) {
      return seq::Plain(seq::kCursorPosition).size() + seq::Plain(seq::kEraseBelow).size();
    }
  }
  return 0;
}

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
  const std::size_t blanking = step.cleared ? BlankingBytes(s.Rows()) : 0;
  const std::size_t mark = s.Output().size();
  s.Send(step.send);
  if (!step.drawn(s)) {
    PrintFailure(step.name, "the screen did not come");
    return;
  }
  PrintRatio(step.name, s.Output().size() - mark, blanking + PlainBytes(s, from));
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
  std::size_t plain = BlankingBytes({"#"}) + std::string(kMenuPrompt).size();
  for (int r = 1; r <= 14; ++r) plain += console.Line(r).size() + 2;
  PrintRatio("menu, over a full screen (in process)", sent, plain);
}

// --- the dialogues, screen after screen ---

constexpr int kQuietMs = 60;

// Takes in output until none has come for a moment, after some has: with
// one frame per wait, the screen is then complete.
bool Settled(PtySession& s, std::size_t mark) {
  for (int rounds = 0; rounds < kWaitMs / kQuietMs; ++rounds) {
    const std::size_t before = s.Output().size();
    s.WaitUntil([] { return false; }, kQuietMs);
    if (s.Output().size() == before && before > mark) return true;
  }
  return false;
}

// Where the text printed plainly begins: where the cursor was, moved up by
// the rows the screen scrolled, or the top left when the rows above the
// cursor are not there any more (the screen was cleared).
ScreenPlace PlainStart(const PtySession& s, const std::vector<std::string>& before,
                       ScreenPlace cursor) {
  const int above = cursor.row - 1;
  for (int shift = 0; shift < above; ++shift) {
    bool same = true;
    bool text = false;  // blank rows alone tell nothing
    for (int r = 1 + shift; r <= above && same; ++r) {
      same = s.Row(r - shift) == before[static_cast<std::size_t>(r - 1)];
      text = text || !before[static_cast<std::size_t>(r - 1)].empty();
    }
    if (same && text) return {cursor.row - shift, cursor.column};
  }
  return {1, 1};
}

// A screen's name: the question above its prompt.
std::string QuestionAbove(const PtySession& s) {
  for (int r = s.CursorRow(); r >= 1 && r >= s.CursorRow() - 3; --r) {
    std::string text = s.Row(r);
    text.erase(0, text.find_first_not_of(' '));
    if (text.size() > 10 && text.find("------") != 0 && text.find("Enter = ") != 0 &&
        text.find('[') != 0) {
      return text.substr(0, 30);
    }
  }
  return "(prompt)";
}

struct Walk {
  const char* command;  // the command's name in the table
  std::string key;      // the menu key
  std::vector<std::string> answers;
  std::vector<std::pair<std::string, std::string>> files;
};

// Each answer typed and the screen it brings measured, until the menu is
// back; the worst screen of the walk is its figure's name.
void MeasureWalk(const Walk& walk) {
  ScratchFolder folder;
  for (const auto& [name, bytes] : walk.files) folder.Write(name, bytes);
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s(options);
  if (!MenuIsUp(s)) {
    PrintFailure(walk.command, "the menu did not come");
    return;
  }
  s.Send(walk.key);
  if (!ArrowPromptIsUp(s)) {
    PrintFailure(walk.command, "the name prompt did not come");
    return;
  }
  for (const std::string& answer : walk.answers) {
    // The answer's echo comes first, on the screen before: ENTER alone
    // brings the next one.
    if (answer.size() > 1) {
      const std::size_t echoed = s.Output().size();
      s.Send(answer.substr(0, answer.size() - 1));
      if (!Settled(s, echoed)) {
        PrintFailure(walk.command, "an answer was not echoed");
        return;
      }
    }
    const ScreenPlace cursor = CursorOf(s);
    const std::vector<std::string> before = s.Rows();
    const std::size_t mark = s.Output().size();
    s.Send("\r");
    if (!Settled(s, mark)) {
      PrintFailure(walk.command, "a screen did not come");
      return;
    }
    const std::size_t sent = s.Output().size() - mark;
    const ScreenPlace start = PlainStart(s, before, cursor);
    const std::size_t blanking = start == ScreenPlace{1, 1} ? BlankingBytes(before) : 0;
    const std::size_t plain = blanking + PlainBytes(s, start);
    const bool menu = MenuShows(s);
    const std::string name =
        std::string(walk.command) + ": " + (menu ? "the menu again" : QuestionAbove(s));
    PrintRatio(name, sent, plain);
    if (menu) break;
  }
  s.Send("q");
  s.WaitForExit();
}

const std::string kReviewed =
    "%BULL ONE\r\n&a comment\r\n*Your name?\r\n$05 40 W red Y\r\n@A comment line\r\n"
    "#Age?\r\n$\r\n";

std::vector<std::string> Enters(int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), "\r");
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void MeasureWalks() {
  const Walk walks[] = {
      {"S", "s", Joined({"newcfg\r", "Y\r"}, Enters(17)), {}},
      {"C", "c", Joined({"t\r"}, Enters(20)), {{"T.DAT", kReviewed}}},
      {"I",
       "i",
       {"example\r", "\r", "welcome\r", "\r", "\r", "N\r", "Hello\r", "Your age?\r", "\r", "\r",
        "\r", "N\r"},
       {}},
      {"I, questionnaire",
       "i",
       Joined({"conv\r", "y\r", "q.txt\r", "\r", "N\r"}, Joined(Enters(13), {"N\r"})),
       {{"Q.TXT", ";Welcome\r\nName?\r\nAge?\r\n"}}},
  };
  for (const Walk& walk : walks) MeasureWalk(walk);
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
  MeasureWalks();
}
