#include "console/screen_driver.h"

#include "console/prompts.h"

namespace {

constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kLineFeed = 10;
constexpr char kReturn = 13;

struct Cursor {
  int row;     // 1-based
  int column;  // 1-based
};

void DrawOrdinary(Context& ctx, Cursor& at, unsigned char c) {
  ScreenDriverState& s = ctx.state.Screen;
  ctx.console.WriteGlyph(c, s.TextAttribute);
  if (at.column >= kScreenColumns) {
    at.column = 1;
    if (at.row >= s.ScreenRows) {
      ScrollUpOneLine(ctx);
    } else {
      ++at.row;
    }
  } else {
    ++at.column;
  }
}

void DrawOne(Context& ctx, Cursor& at, char c) {
  switch (c) {
    case kBell: WriteBell(ctx); break;
    case kBackspace:
      if (at.column > 1) --at.column;
      break;
    case kTab:
      // The next multiple of 8; a tab in column 80 stays there.
      at.column = at.column >= kScreenColumns ? kScreenColumns : ((at.column + 8) & ~7);
      break;
    case kLineFeed:
      if (at.row == ctx.state.Screen.ScreenRows) {
        ScrollUpOneLine(ctx);
      } else {
        ++at.row;
      }
      break;
    case kReturn: at.column = 1; break;
    default: DrawOrdinary(ctx, at, static_cast<unsigned char>(c)); break;
  }
  ctx.console.SetCursorPosition(static_cast<std::uint8_t>(at.row - 1),
                                static_cast<std::uint8_t>(at.column - 1));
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
  std::uint8_t row0 = 0;
  std::uint8_t col0 = 0;
  ctx.console.ReadCursor(row0, col0);
  Cursor at{row0 + 1, col0 + 1};
  for (char c : text) DrawOne(ctx, at, c);
}

// Blanks rows 1 to ScreenRows, columns 1 to 80, and nothing beyond them.
void ClearScreen(Context& ctx) {
  ctx.console.ScrollWindowUp(0, ctx.state.Screen.TextAttribute, ctx.state.Screen.ScreenRows);
  ctx.console.SetCursorPosition(0, 0);
}

void ScrollUpOneLine(Context& ctx) {
  ctx.console.ScrollWindowUp(1, ctx.state.Screen.TextAttribute, ctx.state.Screen.ScreenRows);
}

void SetCursor(Context& ctx, std::uint8_t column, std::uint8_t row) {
  ctx.console.SetCursorPosition(static_cast<std::uint8_t>(row - 1),
                                static_cast<std::uint8_t>(column - 1));
}

std::uint8_t GetCursorRow(Context& ctx) {
  std::uint8_t row0 = 0;
  std::uint8_t col0 = 0;
  ctx.console.ReadCursor(row0, col0);
  return static_cast<std::uint8_t>(row0 + 1);
}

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
