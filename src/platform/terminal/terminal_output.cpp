#include "platform/terminal/terminal_output.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/terminal/cp437.h"

namespace {

constexpr const char* kEraseLine = "\x1b[K";
constexpr const char* kEraseBelow = "\x1b[J";
constexpr const char* kClearAll = "\x1b[m\x1b[H\x1b[2J";

using Row = std::array<Cell, kScreenColumns>;

// Paints one row: the row's cells as the terminal shows them, and the pen,
// change as the bytes are written.
struct RowPainter {
  const ScreenGrid& wanted;
  int row;
  Clip clip;
  Row shown;
  Pen pen;
  std::string out;

  const Cell& Want(int column) const { return wanted.At(row, column); }
  bool Changed(int column) const { return shown[column] != Want(column); }

  // The cells from the pen up to `column`, written again as they are
  // wanted: cheaper than a motion over a short gap.
  std::optional<std::string> Rewrite(int column) const {
    if (!pen.placed || pen.at.row != row || pen.at.column > column) return std::nullopt;
    std::string bytes;
    for (int c = pen.at.column; c < column; ++c) {
      if (Want(c).attribute != pen.attribute) return std::nullopt;
      bytes += Cp437Utf8(Want(c).code);
    }
    return bytes;
  }

  void MoveTo(int column) {
    std::string motion = CursorMotion(pen, {row, column});
    std::optional<std::string> rewrite = Rewrite(column);
    if (rewrite && rewrite->size() < motion.size()) {
      for (int c = pen.at.column; c < column; ++c) shown[c] = Want(c);
      motion = *rewrite;
    }
    out += motion;
    pen.at = {row, column};
    pen.placed = true;
  }

  void Draw(int column) {
    if (!pen.placed || pen.at != Position{row, column}) MoveTo(column);
    const Cell& cell = Want(column);
    out += AttributeChange(pen.attribute, cell.attribute);
    pen.attribute = cell.attribute;
    out += Cp437Utf8(cell.code);
    shown[column] = cell;
    pen.at.column = column + 1;
    if (pen.at.column >= clip.columns) pen.placed = false;  // a pending wrap
  }

  void Paint(int end) {
    for (int c = 0; c < end; ++c) {
      if (Changed(c)) Draw(c);
    }
  }

  void EraseFrom(int column) {
    MoveTo(column);
    out += AttributeChange(pen.attribute, kDefaultAttribute);
    pen.attribute = kDefaultAttribute;
    out += kEraseLine;
    for (int c = column; c < clip.columns; ++c) shown[c] = kBlankCell;
  }
};

// Where the row's run of default blanks at its right end begins.
int BlankTailStart(const ScreenGrid& grid, int row, int columns) {
  int c = columns;
  while (c > 0 && grid.At(row, c - 1) == kBlankCell) --c;
  return c;
}

RowPainter StartRow(const ScreenGrid& wanted, const TerminalView& view, int row, Clip clip) {
  RowPainter p{wanted, row, clip, {}, view.pen, {}};
  for (int c = 0; c < kScreenColumns; ++c) p.shown[c] = view.cells.At(row, c);
  return p;
}

void FinishRow(const RowPainter& p, TerminalView& view, std::string& out) {
  for (int c = 0; c < kScreenColumns; ++c) view.cells.Set(p.row, c, p.shown[c]);
  view.pen = p.pen;
  out += p.out;
}

bool RowDiffers(const ScreenGrid& wanted, const TerminalView& view, int row, Clip clip) {
  for (int c = 0; c < clip.columns; ++c) {
    if (view.cells.At(row, c) != wanted.At(row, c)) return true;
  }
  return false;
}

// A changed row: each changed cell drawn, or the cells before the row's
// blank tail drawn and the tail erased, whichever is shorter.
void PaintRow(const ScreenGrid& wanted, TerminalView& view, int row, Clip clip, std::string& out) {
  if (!RowDiffers(wanted, view, row, clip)) return;  // most rows of a statement
  RowPainter plain = StartRow(wanted, view, row, clip);
  plain.Paint(clip.columns);
  int tail = BlankTailStart(wanted, row, clip.columns);
  RowPainter erased = StartRow(wanted, view, row, clip);
  bool tailChanged = false;
  for (int c = tail; c < clip.columns; ++c) tailChanged = tailChanged || erased.Changed(c);
  if (tailChanged) {
    erased.Paint(tail);
    erased.EraseFrom(tail);
  }
  FinishRow(tailChanged && erased.out.size() < plain.out.size() ? erased : plain, view, out);
}

void PaintRows(const ScreenGrid& wanted, TerminalView& view, int rows, Clip clip,
               std::string& out) {
  for (int r = 0; r < rows; ++r) PaintRow(wanted, view, r, clip, out);
}

// The first row of the screen's run of blank rows at its bottom.
int BlankRowsStart(const ScreenGrid& grid, Clip clip) {
  int r = clip.rows;
  while (r > 0 && BlankTailStart(grid, r - 1, clip.columns) == 0) --r;
  return r;
}

bool AllBlankFrom(const ScreenGrid& grid, int firstRow, Clip clip) {
  for (int r = firstRow; r < clip.rows; ++r) {
    if (BlankTailStart(grid, r, clip.columns) != 0) return false;
  }
  return true;
}

// The rows above the blank bottom painted, the bottom erased at once.
std::string PaintAndEraseBelow(const ScreenGrid& wanted, TerminalView& view, int blankFrom,
                               Clip clip) {
  std::string out;
  PaintRows(wanted, view, blankFrom, clip, out);
  out += CursorMotion(view.pen, {blankFrom, 0});
  view.pen.at = {blankFrom, 0};
  view.pen.placed = true;
  out += AttributeChange(view.pen.attribute, kDefaultAttribute);
  view.pen.attribute = kDefaultAttribute;
  out += kEraseBelow;
  for (int r = blankFrom; r < clip.rows; ++r) {
    for (int c = 0; c < clip.columns; ++c) view.cells.Set(r, c, kBlankCell);
  }
  return out;
}

Position Clamped(Position p, Clip clip) {
  return {std::clamp(p.row, 0, clip.rows - 1), std::clamp(p.column, 0, clip.columns - 1)};
}

}  // namespace

std::string RenderChanges(const ScreenGrid& wanted, Position cursor, TerminalView& view,
                          Clip clip) {
  clip.rows = std::min(clip.rows, wanted.Rows());
  clip.columns = std::clamp(clip.columns, 1, kScreenColumns);
  if (clip.rows <= 0) return {};
  std::string out;
  int blankFrom = BlankRowsStart(wanted, clip);
  if (blankFrom < clip.rows && !AllBlankFrom(view.cells, blankFrom, clip)) {
    TerminalView erased = view;
    std::string viaErase = PaintAndEraseBelow(wanted, erased, blankFrom, clip);
    PaintRows(wanted, view, clip.rows, clip, out);
    if (viaErase.size() < out.size()) {
      out = viaErase;
      view = erased;
    }
  } else {
    PaintRows(wanted, view, clip.rows, clip, out);
  }
  // The cursor goes where the program left it, over cells written again
  // where that is shorter.
  Position to = Clamped(cursor, clip);
  RowPainter placing = StartRow(wanted, view, to.row, clip);
  placing.MoveTo(to.column);
  FinishRow(placing, view, out);
  return out;
}

std::string ClearTerminal(TerminalView& view, Clip clip) {
  for (int r = 0; r < view.cells.Rows(); ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      bool visible = r < clip.rows && c < clip.columns;
      view.cells.Set(r, c, visible ? kBlankCell : Cell{' ', kDefaultAttribute, false});
    }
  }
  view.pen = Pen{};
  return kClearAll;
}
