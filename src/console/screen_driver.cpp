#include "console/screen_driver.h"

#include <cstdint>

#include "console/prompts.h"

namespace {

constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kLineFeed = 10;
constexpr char kReturn = 13;

// The cursor's last column, counted from 0.
constexpr int kLastColumn = kScreenColumns - 1;

// The control characters as bits of a word, tested with one shift: the
// test runs for every character that is drawn.
constexpr std::uint32_t kControls =
    1U << kBell | 1U << kBackspace | 1U << kTab | 1U << kLineFeed | 1U << kReturn;

bool IsControl(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 && (kControls >> code & 1U) != 0;
}

// The characters at the start of `text` that are glyphs on the cursor's
// row: up to a control character or the row's end (one at least, where
// the cursor stands in the last column or beyond it).
std::string_view OrdinaryRun(std::string_view text, int column) {
  const std::size_t room =
      column >= kLastColumn ? 1 : static_cast<std::size_t>(kScreenColumns - column);
  std::size_t n = 0;
  while (n < text.size() && n < room && !IsControl(text[n])) ++n;
  return text.substr(0, n);
}

// The glyphs go on the row from the cursor on; a glyph in the last column
// takes the cursor to the start of the next row, scrolling at the bottom.
void DrawRun(Context& ctx, Position& at, std::string_view run) {
  ScreenDriverState& s = ctx.state.Screen;
  ctx.console.SetCursorPosition(at);
  ctx.console.WriteGlyphs(run, s.TextAttribute);
  at.column += static_cast<int>(run.size());
  if (at.column <= kLastColumn) return;
  at.column = 0;
  if (at.row >= s.ScreenRows - 1) {
    ScrollUpOneLine(ctx);
  } else {
    ++at.row;
  }
}

// The next tab stop: columns 1 to 7 (as the dialogues count) go to 8, 8 to
// 15 to 16, and so on; a tab in column 80 stays there.
int NextTabStop(int column) {
  if (column >= kLastColumn) return kLastColumn;
  return ((column + 1 + 8) & ~7) - 1;
}

void DrawControl(Context& ctx, Position& at, char c) {
  switch (c) {
    case kBell:
      // The bell may wait for the terminal: the cursor is where it belongs.
      ctx.console.SetCursorPosition(at);
      WriteBell(ctx);
      break;
    case kBackspace:
      if (at.column > 0) --at.column;
      break;
    case kTab: at.column = NextTabStop(at.column); break;
    case kLineFeed:
      if (at.row == ctx.state.Screen.ScreenRows - 1) {
        ScrollUpOneLine(ctx);
      } else {
        ++at.row;
      }
      break;
    default: at.column = 0; break;  // a carriage return
  }
}

}  // namespace

void InitScreenDriver(Context& ctx) {
  ScreenDriverState& s = ctx.state.Screen;
  auto ovcrt = ctx.console.GetEnv("OVCRT");
  if (ovcrt && !ovcrt->empty()) s.QueryRows = false;
  s.ScreenRows = s.QueryRows ? static_cast<std::uint8_t>(ctx.console.StartRows()) : 25;
}

// The characters are drawn on the console's screen, a run of glyphs at a
// time, and the cursor is put where the last one leaves it; the console
// shows them when the program next waits, all that was drawn since the
// last wait in one frame.
void ScreenWrite(Context& ctx, std::string_view text) {
  if (text.empty()) return;
  Position at = ctx.console.ReadCursor();
  while (!text.empty()) {
    const std::string_view run = OrdinaryRun(text, at.column);
    if (run.empty()) {
      DrawControl(ctx, at, text.front());
      text.remove_prefix(1);
    } else {
      DrawRun(ctx, at, run);
      text.remove_prefix(run.size());
    }
  }
  ctx.console.SetCursorPosition(at);
}

// Blanks rows 1 to ScreenRows, columns 1 to 80, and nothing beyond them.
void ClearScreen(Context& ctx) {
  ctx.console.ScrollWindowUp(0, ctx.state.Screen.TextAttribute, ctx.state.Screen.ScreenRows);
  ctx.console.SetCursorPosition({0, 0});
}

void ScrollUpOneLine(Context& ctx) {
  ctx.console.ScrollWindowUp(1, ctx.state.Screen.TextAttribute, ctx.state.Screen.ScreenRows);
}

void SetCursor(Context& ctx, Position at) { ctx.console.SetCursorPosition(at); }

Position GetCursorRow(Context& ctx) { return {ctx.console.ReadCursor().row, 0}; }

// A pending scan code is asked first: the keyboard's answer may wait until
// a key comes.
bool KeyPressed(Context& ctx) {
  return ctx.state.Screen.PendingScanCode != 0 || ctx.console.KeyWaiting();
}

char ReadKey(Context& ctx) {
  ScreenDriverState& s = ctx.state.Screen;
  if (s.PendingScanCode != 0) {
    char c = static_cast<char>(s.PendingScanCode);
    s.PendingScanCode = 0;
    return c;
  }
  KeyStroke k = ctx.console.WaitForKey();
  if (k.charCode == 0) s.PendingScanCode = k.scanCode;
  return static_cast<char>(k.charCode);
}
