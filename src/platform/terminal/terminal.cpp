// The terminal backend's start, end and screen. The control sequences it
// sends are listed, and defined, in escape_sequences.h.
#include "platform/terminal/terminal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_signals.h"

namespace {

constexpr int kLongestWaitSettingMs = 1000;
// Input typed ahead goes at most this long without a frame: 30 a second.
constexpr int kDefaultFrameMs = 33;
constexpr int kUnknownSizeRows = 25;
constexpr int kMostRows = 255;
// The grid holds at least the rows the screen driver may take without
// asking the adapter (OVCRT), whatever the terminal's size.
constexpr int kFewestGridRows = 25;

// A time in milliseconds from the environment, 0 to 1000: how long a lone
// ESC waits for the rest of a sequence (BRINDSET_ESC_MS), how long input
// typed ahead goes without a frame (BRINDSET_FRAME_MS).
int MillisOfEnvironment(const char* name, int unset) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return unset;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0) return unset;
  return static_cast<int>(std::min<long>(ms, kLongestWaitSettingMs));
}

// The size at start; a terminal that does not tell is taken as 80 by 25.
void StartSize(int& rows, int& columns) {
  if (!tty::Size(rows, columns)) rows = columns = 0;
  if (columns == 0) columns = kScreenColumns;
  if (rows == 0) rows = kUnknownSizeRows;
  rows = std::min(rows, kMostRows);
}

// A terminal that cannot address its cursor cannot show a screen.
bool CanPlaceCursor(std::string& error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set; brindset needs a terminal that can place its cursor";
    return false;
  }
  if (std::strcmp(term, "dumb") == 0) {
    error = "TERM=dumb cannot place its cursor; brindset needs a terminal that can";
    return false;
  }
  return true;
}

}  // namespace

void TerminalPlatform::SetFaultHook(void (*hook)()) { term_signals::SetFaultHook(hook); }

std::unique_ptr<TerminalPlatform> TerminalPlatform::Open(std::string& error) {
  if (!tty::Open(error)) return nullptr;
  int rows = 0;
  int columns = 0;
  StartSize(rows, columns);
  Charset charset = Charset::Utf8;
  bool usable = CanPlaceCursor(error) && CharsetOfEnvironment(charset, error);
  if (usable && columns < kScreenColumns) {
    error = "the terminal is " + std::to_string(columns) +
            " columns wide; brindset needs at least " + std::to_string(kScreenColumns);
    usable = false;
  }
  if (!usable || !term_signals::Install(error)) {
    tty::Close();
    return nullptr;
  }
  if (!tty::EnterRaw(error)) {
    term_signals::Uninstall();
    tty::Close();
    return nullptr;
  }
  return std::unique_ptr<TerminalPlatform>(
      new TerminalPlatform(rows, columns, MillisOfEnvironment("BRINDSET_ESC_MS", kDefaultEscapeMs),
                           MillisOfEnvironment("BRINDSET_FRAME_MS", kDefaultFrameMs), charset));
}

// Nothing is sent yet: what the terminal shows outside the program's
// window stays, and the first clear blanks the window alone.
TerminalPlatform::TerminalPlatform(int rows, int columns, int escapeMs, int frameMs,
                                   Charset charset)
    : startRows_(rows),
      screen_(std::max(rows, kFewestGridRows), kUnknownCell),
      frameMs_(frameMs),
      view_(std::max(rows, kFewestGridRows), charset),
      decoder_(charset, escapeMs),
      stdinIsConsole_(isatty(STDIN_FILENO) == 1) {
  SetTerminalSize(rows, columns);
}

TerminalPlatform::~TerminalPlatform() { Shutdown(); }

void TerminalPlatform::Shutdown() {
  if (!open_) return;
  Render();
  open_ = false;
  // The shell goes on at the start of a line.
  if (!view_.pen.placed || view_.pen.at.column != 0) {
    Queue(std::string{seq::kCarriageReturn, seq::kLineFeed});
  }
  DrainQueue();
  tty::RestoreModes();
  term_signals::Uninstall();
  tty::Close();
}

void TerminalPlatform::SetTerminalSize(int rows, int columns) {
  clip_ = {std::min(rows, screen_.Rows()), std::min(columns, kScreenColumns),
           columns <= kScreenColumns, rows <= screen_.Rows()};
}

// On a terminal smaller than the grid, the part shown moves as little as
// keeps the cursor in it.
void TerminalPlatform::FollowCursor() {
  auto follow = [](int& first, int at, int shown, int all) {
    if (at < first) first = at;
    if (at >= first + shown) first = at - shown + 1;
    first = std::clamp(first, 0, all - shown);
  };
  follow(origin_.row, cursor_.row, clip_.rows, screen_.Rows());
  follow(origin_.column, cursor_.column, clip_.columns, kScreenColumns);
}

void TerminalPlatform::Render() {
  if (!dirty_ || !open_) return;
  dirty_ = false;
  heldSinceMs_ = -1;
  FollowCursor();
  const Position at{cursor_.row - origin_.row, cursor_.column - origin_.column};
  if (origin_ == Position{}) {
    // Straight into the frame buffer, after the frames queued before.
    if (hungUp_) return;
    const std::size_t start = out_.size();
    if (scrolled_ > 0) out_ += ScrollTerminal(view_, scrolled_, clip_, &screen_);
    if (scrolled_ < 0) view_.inStep = false;  // the cells moved, the terminal's did not
    scrolled_ = 0;
    AppendChanges(screen_, at, view_, clip_, out_);
    screen_.ClearChanges();
    if (out_.size() > start) frameEnds_.push_back(out_.size());
    return;
  }
  scrolled_ = 0;
  ScreenGrid shown(clip_.rows, kUnknownCell);
  for (int r = 0; r < clip_.rows; ++r) {
    for (int c = 0; c < clip_.columns; ++c) {
      shown.Set(r, c, screen_.At(r + origin_.row, c + origin_.column));
    }
  }
  Queue(RenderChanges(shown, at, view_, clip_));
  view_.inStep = false;  // in step with the part shown, not with the grid's rows
}

// After a resize or a stop the terminal may show anything: its size is
// asked again and the window painted afresh.
void TerminalPlatform::Repaint() {
  int rows = 0;
  int columns = 0;
  if (tty::Size(rows, columns) && rows > 0 && columns > 0) SetTerminalSize(rows, columns);
  ForgetTerminal(view_);
  scrolled_ = 0;
  DropUnstarted();  // all of it is painted again
  Changed();
  Render();
}

void TerminalPlatform::SetCursorPosition(Position at) {
  cursor_ = {static_cast<std::uint8_t>(at.row), static_cast<std::uint8_t>(at.column)};
  Changed();
}

// Every attribute the program uses is 7, the terminal's default colours.
void TerminalPlatform::WriteGlyph(std::uint8_t code, std::uint8_t) {
  screen_.Put(cursor_.row, cursor_.column, code, kDefaultAttribute);
  Changed();
}

void TerminalPlatform::WriteGlyphs(std::string_view codes, std::uint8_t) {
  screen_.PutRun(cursor_.row, cursor_.column, codes, kDefaultAttribute);
  Changed();
}

void TerminalPlatform::ScrollWindowUp(std::uint8_t lines, std::uint8_t, std::uint8_t rows) {
  screen_.ScrollUp(lines, kDefaultAttribute, rows);
  Changed();
  bool wholeTerminal = rows == clip_.rows && clip_.bottomEdge && clip_.rightEdge &&
                       origin_ == Position{} && lines > 0 && lines < rows;
  scrolled_ = wholeTerminal && scrolled_ >= 0 ? scrolled_ + lines : -1;
}
