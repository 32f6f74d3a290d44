#include "console/line_editor.h"

#include "console/screen_driver.h"
#include "text/text_utils.h"

namespace {

enum ScanCode : std::uint8_t {
  kHome = 0x47,
  kLeft = 0x4B,
  kRight = 0x4D,
  kEnd = 0x4F,
  kDelete = 0x53,
};

struct Editor {
  Context& ctx;
  std::string text;
  std::size_t pos = 0;
  Position start;         // where the first character of the line stands
  std::size_t shown = 0;  // how many characters the screen shows

  // Where the character at `offset` from the line's start stands.
  void CursorAt(std::size_t offset) {
    const int at = start.column + static_cast<int>(offset);
    ctx.console.SetCursorPosition({start.row + at / kScreenColumns, at % kScreenColumns});
  }

  void PlaceCursor() { CursorAt(pos); }

  // Draws the line from its start; a scroll at the bottom moves the start
  // up. What a longer line left behind is blanked cell by cell, without
  // moving on, so that nothing lands in column 80 but the line's own
  // characters (which wrap there as any written character does). The echo
  // and the blanking reach the terminal together, in the frame of the
  // next key's wait: it never shows the line half redrawn.
  void Redraw() {
    CursorAt(0);
    const int end = start.column + static_cast<int>(text.size());
    const int lastRow = start.row + end / kScreenColumns;
    const int bottom = ctx.state.Screen.ScreenRows - 1;
    ScreenWrite(ctx, text);
    if (lastRow > bottom) start.row -= lastRow - bottom;
    for (std::size_t i = text.size(); i < shown; ++i) {
      CursorAt(i);
      ctx.console.WriteGlyph(' ', ctx.state.Screen.TextAttribute);
    }
    shown = text.size();
    PlaceCursor();
  }

  void Insert(char c) {
    if (text.size() >= kMaxTypedLine) {
      ctx.console.Beep();
      return;
    }
    text.insert(pos, 1, c);
    ++pos;
    Redraw();
  }

  void Backspace() {
    if (pos == 0) return;
    text.erase(--pos, 1);
    Redraw();
  }

  void Extended(std::uint8_t scan) {
    switch (scan) {
      case kHome: pos = 0; break;
      case kEnd: pos = text.size(); break;
      case kLeft:
        if (pos > 0) --pos;
        break;
      case kRight:
        if (pos < text.size()) ++pos;
        break;
      case kDelete:
        if (pos < text.size()) text.erase(pos, 1);
        Redraw();
        return;
      default: return;
    }
    PlaceCursor();
  }

  void Clear() {
    pos = 0;
    text.clear();
    Redraw();
  }

  void Finish() {
    pos = text.size();
    PlaceCursor();
    ScreenWrite(ctx, "\r\n");
  }
};

}  // namespace

EditedLine EditConsoleLine(Context& ctx) {
  Editor ed{ctx, {}, 0, ctx.console.ReadCursor(), 0};
  for (;;) {
    KeyStroke k = ctx.console.WaitForKey();
    switch (k.charCode) {
      case 0: ed.Extended(k.scanCode); break;
      case 13: ed.Finish(); return {ed.text, false};
      case kEndOfFileMark: ed.Finish(); return {ed.text, true};
      case 8: ed.Backspace(); break;
      case 27:
      case 21: ed.Clear(); break;
      default:
        if (k.charCode < 32) {
          ctx.console.Beep();
        } else {
          ed.Insert(static_cast<char>(k.charCode));
        }
        break;
    }
  }
}
