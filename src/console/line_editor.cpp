#include "console/line_editor.h"

#include "console/screen_driver.h"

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
  int startRow = 1;  // where the first character of the line stands
  int startColumn = 1;

  void PlaceCursor() {
    int offset = startColumn - 1 + static_cast<int>(pos);
    SetCursor(ctx, static_cast<std::uint8_t>(offset % kScreenColumns + 1),
              static_cast<std::uint8_t>(startRow + offset / kScreenColumns));
    ctx.console.EndOfStatement();
  }

  // Draws the line from its start, one blank past its end to erase what a
  // shorter line leaves behind; a scroll at the bottom moves the start up.
  void Redraw() {
    SetCursor(ctx, static_cast<std::uint8_t>(startColumn), static_cast<std::uint8_t>(startRow));
    int end = startColumn - 1 + static_cast<int>(text.size()) + 1;
    int lastRow = startRow + end / kScreenColumns;
    int rows = ctx.state.Screen.ScreenRows;
    ScreenWrite(ctx, text + " ");
    if (lastRow > rows) startRow -= lastRow - rows;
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
    std::string blanks(text.size(), ' ');
    pos = 0;
    text = blanks;
    Redraw();
    text.clear();
    PlaceCursor();
  }

  void Finish() {
    pos = text.size();
    PlaceCursor();
    ScreenWrite(ctx, "\r\n");
  }
};

}  // namespace

EditedLine EditConsoleLine(Context& ctx) {
  Editor ed{ctx, {}, 0, 1, 1};
  std::uint8_t row0 = 0;
  std::uint8_t col0 = 0;
  ctx.console.ReadCursor(row0, col0);
  ed.startRow = row0 + 1;
  ed.startColumn = col0 + 1;
  for (;;) {
    KeyStroke k = ctx.console.WaitForKey();
    switch (k.charCode) {
      case 0: ed.Extended(k.scanCode); break;
      case 13: ed.Finish(); return {ed.text, false};
      case 26: ed.Finish(); return {ed.text, true};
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
