#include "platform/terminal/row_painter.h"

#include <algorithm>

namespace paint {

const OneByteGlyphs& OneByteGlyphsOf(Charset charset) {
  static const std::array<OneByteGlyphs, 3> kTables = [] {
    std::array<OneByteGlyphs, 3> tables{};
    for (Charset set : {Charset::Utf8, Charset::Cp437, Charset::Ascii}) {
      const GlyphTable& glyphs = GlyphsOf(set);
      for (std::size_t code = 0; code < glyphs.size(); ++code) {
        if (glyphs[code].size() == 1) tables[static_cast<std::size_t>(set)][code] = glyphs[code][0];
      }
    }
    return tables;
  }();
  return kTables[static_cast<std::size_t>(charset)];
}

int BlankTailStart(const ScreenGrid& grid, int row, int columns) {
  static const ScreenGrid kBlankRow(1);
  if (grid.SameCells(row, kBlankRow, 0, columns)) return 0;
  // Blank cells in the default colours are passed a stretch at a time.
  constexpr int kStretch = 16;
  const Cell* cells = grid.RowCells(row);
  int c = columns;
  while (c >= kStretch &&
         std::memcmp(cells + c - kStretch, kBlankRow.RowCells(0), kStretch * sizeof(Cell)) == 0) {
    c -= kStretch;
  }
  while (c > 0 && IsBlank(cells[c - 1])) --c;
  return c;
}

RowPainter StartRow(const ScreenGrid& wanted, const TerminalView& view, int row, Clip clip,
                    std::string& out) {
  RowPainter p{wanted,
               row,
               clip,
               GlyphsOf(view.charset),
               OneByteGlyphsOf(view.charset),
               {},
               view.pen,
               out,
               false,
               kScreenColumns,
               0,
               {},
               false,
               false,
               false,
               wanted.RowCells(row),
               {}};
  std::memcpy(p.shown.data(), view.cells.RowCells(row), sizeof p.shown);
  return p;
}

void FinishRow(const RowPainter& p, TerminalView& view) {
  if (view.cells.AllKnown()) {
    view.cells.SetKnownRow(p.row, p.shown.data());
  } else {
    view.cells.SetRow(p.row, p.shown.data());
  }
  view.pen = p.pen;
}

namespace {

Position Clamped(Position p, Clip clip) {
  return {std::clamp(p.row, 0, clip.rows - 1), std::clamp(p.column, 0, clip.columns - 1)};
}

bool RowDiffers(const ScreenGrid& wanted, const TerminalView& view, int row, Clip clip) {
  if (view.inStep && !wanted.RowChanged(row)) return false;
  if (wanted.SameCells(row, view.cells, row, clip.columns)) return false;
  for (int c = 0; c < clip.columns; ++c) {
    const Cell& want = wanted.At(row, c);
    if (want.known && !Shows(view.cells.At(row, c), want)) return true;
  }
  return false;
}

}  // namespace

bool PaintRow(const ScreenGrid& wanted, TerminalView& view, int row, Clip clip, std::string& out) {
  if (!RowDiffers(wanted, view, row, clip)) return false;  // most rows of a frame
  const std::size_t start = out.size();
  RowPainter p = StartRow(wanted, view, row, clip, out);
  const int tail = BlankTailStart(wanted, row, clip.columns);
  p.split = tail;
  p.tailSplit = true;
  p.Paint(clip.columns);
  const bool tailChanged = p.changed.AnyIn(tail, clip.columns);
  // The erase paints the same up to the tail, then blanks it at once.
  if (p.tailLeft ||
      (tailChanged &&
       p.splitBytes - start + static_cast<std::size_t>(p.EraseCost(p.splitPen, tail)) <
           out.size() - start)) {
    out.resize(p.splitBytes);
    p.pen = p.splitPen;
    p.blanked = p.splitBlanked;
    p.EraseFrom(tail);
  }
  FinishRow(p, view);
  return p.blanked;
}

std::optional<Position> FirstChange(const ScreenGrid& wanted, const TerminalView& view, Clip clip) {
  for (int r = 0; r < clip.rows; ++r) {
    if (view.inStep && !wanted.RowChanged(r)) continue;
    if (wanted.SameCells(r, view.cells, r, clip.columns)) continue;
    for (int c = 0; c < clip.columns; ++c) {
      const Cell& want = wanted.At(r, c);
      if (want.known && !Shows(view.cells.At(r, c), want)) return Position{r, c};
    }
  }
  return std::nullopt;
}

void PlaceCursor(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip,
                 std::string& out) {
  Position to = Clamped(cursor, clip);
  RowPainter placing = StartRow(wanted, view, to.row, clip, out);
  placing.MoveTo(to.column);
  FinishRow(placing, view);
}

}  // namespace paint
