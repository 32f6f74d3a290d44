// The shadow-grid diff: the bytes that bring the terminal from what it shows
// to what the program has drawn, changed cells only, with as few bytes of
// cursor motion as the choice of motions, rewrites and erases allows.
#pragma once

#include <memory>
#include <string>

#include "platform/screen_grid.h"
#include "platform/terminal/terminal_motion.h"
#include "text/cp437.h"

struct FrameScratch;

// What the terminal shows, as far as the backend knows, in the terminal's
// own rows and columns. It starts unknown: nothing drawn, the cursor's
// place and the colours unknown.
struct TerminalView {
  explicit TerminalView(int rows, Charset set = Charset::Utf8);
  // A copy shows the same and starts without a scratch of its own.
  TerminalView(const TerminalView& other);
  TerminalView& operator=(const TerminalView& other);
  TerminalView(TerminalView&&) noexcept;
  TerminalView& operator=(TerminalView&&) noexcept;
  ~TerminalView();
  ScreenGrid cells;
  Pen pen;
  Charset charset;  // how the terminal takes the bytes of a glyph
  // The terminal shows every cell that the wanted grid held at the last
  // frame, its rows moved as the grid's were since: a row of the grid
  // without a changed mark needs no comparison. The owner of the grid
  // clears its marks after each frame.
  bool inStep = false;
  // What the frames painted on this view work on, kept from frame to frame
  // so that once its room is taken a frame allocates nothing.
  std::unique_ptr<FrameScratch> scratch;
};

// The part of the terminal that shows the grid: `rows` by `columns` cells
// from its top left. The erases to the end of a line and of the screen
// reach the terminal's own right edge and bottom, so they are used only
// where those are the clip's edges; cells outside the clip are never
// touched.
struct Clip {
  int rows = 0;
  int columns = kScreenColumns;
  bool rightEdge = true;   // the terminal has no column right of the clip
  bool bottomEdge = true;  // the terminal has no row below the clip
};

// The bytes that draw every changed cell of `wanted` within the clip and
// leave the terminal's cursor at `cursor`; `view` becomes what they draw.
// A cell of `wanted` that the program has not drawn (not known) is left as
// the terminal shows it. Where `view` is in step, only the rows of
// `wanted` with a changed mark are compared; after the frame it is.
std::string RenderChanges(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip);
// The same bytes appended to `out`, for a frame that gathers several.
void AppendChanges(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip,
                   std::string& out);
// The terminal's own scroll of the clip by `lines` rows, where the clip is
// the whole terminal (empty otherwise): the cursor to the last row and a
// line feed for each line. With the grid that is wanted, each row that
// comes in at the bottom is painted as it comes, as a plain print of the
// lines would (no motion back up to it afterwards). The view moves with
// it, so that the diff that follows draws only what the scroll did not
// bring.
std::string ScrollTerminal(TerminalView& view, int lines, Clip clip,
                           const ScreenGrid* wanted = nullptr);
// The terminal has been out of our hands (a stop, a resize): nothing of
// what it shows is known any more.
void ForgetTerminal(TerminalView& view);
