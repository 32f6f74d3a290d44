#include "console/screen_driver.h"

#include "console/prompts.h"

namespace {

constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kLineFeed = 10;
constexpr char kReturn = 13;

// The cursor's last column, counted from 0.
constexpr int kLastColumn = kScreenColumns - 1;

void DrawOrdinary(Context& ctx, Position& at, unsigned char c) {
  ScreenDriverState& s = ctx.state.Screen;
  ctx.console.WriteGlyph(c, s.TextAttribute);
  if (at.column >= kLastColumn) {
    at.column = 0;
    if (at.row >= s.ScreenRows - 1) {
      ScrollUpOneLine(ctx);
    } else {
      ++at.row;
    }
  } else {
    ++at.column;
  }
}

// The next tab stop: columns 1 to 7 (as the dialogues count) go to 8, 8 to
// 15 to 16, and so on; a tab in column 80 stays there.
int NextTabStop(int column) {
  if (column >= kLastColumn) return kLastColumn;
  return ((column + 1 + 8) & ~7) - 1;
}

void DrawOne(Context& ctx, Position& at, char c) {
  switch (c) {
    case kBell: WriteBell(ctx); break;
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
    case kReturn: at.column = 0; break;
    default: DrawOrdinary(ctx, at, static_cast<unsigned char>(c)); break;
  }
  ctx.console.SetCursorPosition(at);
}

}  // namespace

void InitScreenDriver(Context& ctx) {
  ScreenDriverState& s = ctx.state.Screen;
  auto ovcrt = ctx.console.GetEnv("OVCRT");
  if (ovcrt && !ovcrt->empty()) s.QueryRows = false;
  s.ScreenRows = s.QueryRows ? static_cast<std::uint8_t>(ctx.console.StartRows()) : 25;
}

// The characters are drawn on the console's screen; the console shows them
// when the program next waits, all that was drawn since the last wait in
// one frame.
void ScreenWrite(Context& ctx, std::string_view text) {
  if (text.empty()) return;
  Position at = ctx.console.ReadCursor();
  for (char c : text) DrawOne(ctx, at, c);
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
