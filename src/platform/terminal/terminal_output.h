// The shadow-grid diff: the bytes that bring the terminal from what it shows
// to what the program has drawn, changed cells only, with as few bytes of
// cursor motion as the choice of motions, rewrites and erases allows.
#pragma once

#include <string>

#include "platform/terminal/terminal_grid.h"
#include "platform/terminal/terminal_motion.h"

// What the terminal shows, as far as the backend knows.
struct TerminalView {
  explicit TerminalView(int rows) : cells(rows) {}
  ScreenGrid cells;
  Pen pen;
};

// The part of the grid that the terminal can show (it may have shrunk
// since start-up); cells outside it are not drawn.
struct Clip {
  int rows = 0;
  int columns = kScreenColumns;
};

// The bytes that draw every changed cell of `wanted` within the clip and
// leave the terminal's cursor at `cursor`; `view` becomes what they draw.
std::string RenderChanges(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip);
// The bytes that put the terminal in default colours and clear it; the
// view becomes blank within the clip and unknown outside it.
std::string ClearTerminal(TerminalView& view, Clip clip);
