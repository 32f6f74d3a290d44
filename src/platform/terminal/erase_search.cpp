#include "platform/terminal/erase_search.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace paint {
namespace {

// The place after the last cell that the program has not drawn: an erase
// to the end of the screen may start there or later.
Position EraseMayStart(const ScreenGrid& wanted, Clip clip) {
  if (wanted.AllKnown()) return {0, 0};
  for (int r = clip.rows - 1; r >= 0; --r) {
    for (int c = clip.columns - 1; c >= 0; --c) {
      if (!wanted.At(r, c).known)
        return c + 1 < clip.columns ? Position{r, c + 1} : Position{r + 1, 0};
    }
  }
  return {0, 0};
}

bool Before(Position a, Position b) {
  return a.row < b.row || (a.row == b.row && a.column < b.column);
}

// The first row of the screen's run of blank rows at its bottom.
int BlankRowsStart(const ScreenGrid& grid, Clip clip) {
  int r = clip.rows;
  while (r > 0 && BlankTailStart(grid, r - 1, clip.columns) == 0) --r;
  return r;
}

// Row `r` of the view, blank, painted as wanted from its pen.
void PaintBlankRow(const ScreenGrid& wanted, TerminalView& view, int r, Clip clip,
                   BlankRowPaint& memo, std::string& out) {
  if (memo.valid && memo.before == view.pen) {
    out += memo.bytes;
    view.pen = memo.after;
    view.cells.SetRow(r, memo.cells.data());
    return;
  }
  memo.before = view.pen;
  const std::size_t at = out.size();
  PaintRow(wanted, view, r, clip, out);
  memo.bytes.assign(out, at);
  memo.after = view.pen;
  std::memcpy(memo.cells.data(), view.cells.RowCells(r), sizeof memo.cells);
  memo.valid = true;
}

// The rows before `from` painted as the plain painting did (`view` shows
// them so already, its pen where that painting left it), the cells of
// its row before it painted, the screen erased from there to its end, and
// what is wanted there painted on the blank; given up as soon as it comes
// to `enough` bytes.
// The rows from `blankFrom` on are blank in `wanted`: the erase leaves
// them so, and they are not painted.
void EraseAndPaint(const ScreenGrid& wanted, TerminalView& view, Position from, Clip clip,
                   int blankFrom, std::string_view before, std::size_t enough,
                   std::vector<BlankRowPaint>& blankRows, std::string& out) {
  out.assign(before);
  if (out.size() >= enough) return;
  RowPainter first = StartRow(wanted, view, from.row, clip, out);
  first.Paint(from.column);
  first.MoveTo(from.column);
  out += seq::Plain(seq::kEraseBelow);
  first.BlankCells(from.column, kScreenColumns);
  FinishRow(first, view);
  view.cells.FillRows(from.row + 1, clip.rows, kBlankCell);
  PaintRow(wanted, view, from.row, clip, out);
  const int end = std::min(clip.rows, blankFrom);
  for (int r = from.row + 1; r < end && out.size() < enough; ++r) {
    PaintBlankRow(wanted, view, r, clip, blankRows[static_cast<std::size_t>(r)], out);
  }
}

// Each cell that the program wants drawn other than blank from `from` on
// costs a byte at least after an erase: true when they come to `budget`.
// The rows from `blankRows` on are blank and add nothing; the count only
// grows, so it is compared at the end of each row.
bool DrawnCellsReach(const ScreenGrid& wanted, Position from, Clip clip, int blankRows,
                     std::size_t budget) {
  static const ScreenGrid kBlankRow(1);
  std::size_t count = 0;
  for (int r = from.row; r < std::min(clip.rows, blankRows); ++r) {
    const int start = r == from.row ? from.column : 0;
    if (start == 0 && wanted.SameCells(r, kBlankRow, 0, clip.columns)) continue;
    const Cell* cells = wanted.RowCells(r);
    for (int c = start; c < clip.columns; ++c) {
      count += static_cast<std::size_t>(cells[c].known & (cells[c].code != ' '));
    }
    if (count >= budget) return true;
  }
  return false;
}

void CopyInto(std::optional<TerminalView>& to, const TerminalView& from) {
  if (to) {
    *to = from;  // into the room it has
  } else {
    to.emplace(from);
  }
}

// The cells, pen and step of two views swapped; each keeps its scratch.
void SwapShown(TerminalView& a, TerminalView& b) {
  std::swap(a.cells, b.cells);
  std::swap(a.pen, b.pen);
  std::swap(a.inStep, b.inStep);
}

}  // namespace

EraseList EraseStarts(const ScreenGrid& wanted, Position first, Clip clip) {
  const Position mayStart = EraseMayStart(wanted, clip);
  const int blankRows = BlankRowsStart(wanted, clip);
  EraseList starts{};
  starts.blankRows = blankRows;
  auto add = [&](Position p) {
    if (!Before(p, mayStart) && p.row < clip.rows) starts.at[starts.count++] = p;
  };
  add(first);
  if (first.column != 0) add({first.row, 0});
  if (blankRows > first.row) add({blankRows, 0});
  return starts;
}

void TryErasesBelow(const ScreenGrid& wanted, Position cursor, const EraseList& erases, Clip clip,
                    const RowStarts& starts, TerminalView& best, std::string& bestBytes,
                    EraseScratch& scratch) {
  bool started = false;
  for (Position from : erases) {
    const auto row = static_cast<std::size_t>(from.row);
    const std::size_t floor = starts.bytes[row] + seq::Plain(seq::kEraseBelow).size();
    if (floor >= bestBytes.size() ||
        DrawnCellsReach(wanted, from, clip, erases.blankRows, bestBytes.size() - floor)) {
      continue;
    }
    if (!started) {
      started = true;
      scratch.plain = bestBytes;
      CopyInto(scratch.painted, best);
      scratch.blankRows.resize(static_cast<std::size_t>(clip.rows));
      for (BlankRowPaint& paint : scratch.blankRows) paint.valid = false;
    }
    CopyInto(scratch.erased, *scratch.painted);
    TerminalView& erased = *scratch.erased;
    erased.inStep = false;  // its rows no longer show the last frame
    erased.cells.SetRow(from.row, starts.ShownBefore(from.row, *scratch.painted));
    erased.pen = starts.pen[row];
    EraseAndPaint(wanted, erased, from, clip, erases.blankRows,
                  std::string_view(scratch.plain).substr(0, starts.bytes[row]), bestBytes.size(),
                  scratch.blankRows, scratch.bytes);
    if (scratch.bytes.size() >= bestBytes.size()) continue;
    PlaceCursor(wanted, cursor, erased, clip, scratch.bytes);
    if (scratch.bytes.size() < bestBytes.size()) {
      std::swap(bestBytes, scratch.bytes);
      SwapShown(best, erased);
    }
  }
}

}  // namespace paint
