#include "platform/terminal/terminal_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/terminal/escape_sequences.h"

namespace {

using Row = std::array<Cell, kScreenColumns>;

// A motion longer than this is never beaten by writing cells again.
constexpr int kLongestRewrite = 8;

// The terminal shows what is wanted there; every cell is drawn in the
// default colours, so the glyph alone tells.
bool Shows(const Cell& shown, const Cell& wanted) {
  return shown.known && shown.code == wanted.code;
}
bool IsBlank(const Cell& cell) { return cell.known && cell.code == ' '; }

// One bit for each column of a row: the painter finds its runs of changed
// cells a word at a time rather than a cell at a time.
class ColumnSet {
 public:
  // The columns from 64 * `index` on, a bit for each.
  void SetWord(int index, std::uint64_t columns) {
    words_[static_cast<std::size_t>(index)] = columns;
  }
  // The first column from `from` up to `end` that is in the set (`in`) or
  // out of it (not `in`); `end` when there is none.
  int Next(int from, int end, bool in) const {
    for (int c = from; c < end; c = (c / 64 + 1) * 64) {
      std::uint64_t word = words_[static_cast<std::size_t>(c / 64)];
      if (!in) word = ~word;
      word >>= c % 64;
      if (word != 0) return std::min(end, c + std::countr_zero(word));
    }
    return end;
  }
  bool AnyIn(int from, int end) const { return Next(from, end, true) < end; }
  // How many columns from `from` up to `end` are in the set.
  int CountIn(int from, int end) const {
    int count = 0;
    for (int c = from; c < end; c = (c / 64 + 1) * 64) {
      std::uint64_t word = words_[static_cast<std::size_t>(c / 64)] >> (c % 64);
      const int span = std::min(end, (c / 64 + 1) * 64) - c;
      if (span < 64) word &= (std::uint64_t{1} << span) - 1;
      count += std::popcount(word);
    }
    return count;
  }
  bool Has(int column) const {
    return (words_[static_cast<std::size_t>(column / 64)] >> (column % 64) & 1U) != 0;
  }

 private:
  static_assert(kScreenColumns <= 128);
  std::array<std::uint64_t, 2> words_{};
};

// The glyph of each code as its one byte in a character set, or 0 where it
// takes more (UTF-8 for the code page's upper half), so that a run is
// gathered a byte at a time where it can be.
using OneByteGlyphs = std::array<char, 256>;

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

// Eight cells the same byte for byte, compared as three words.
bool SameEight(const Cell* a, const Cell* b) {
  static_assert(8 * sizeof(Cell) == 3 * sizeof(std::uint64_t));
  std::uint64_t x[3];
  std::uint64_t y[3];
  std::memcpy(x, a, sizeof x);
  std::memcpy(y, b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}

// Of the first `n` cells of two rows: the first that differs (`n` when
// none does), and the end of the last that differs (0 when none does).
int FirstDifferent(const Cell* a, const Cell* b, int n) {
  int c = 0;
  while (c + 8 <= n && SameEight(a + c, b + c)) c += 8;
  while (c < n && a[c] == b[c]) ++c;
  return c;
}
int EndOfDifferent(const Cell* a, const Cell* b, int n) {
  int c = n;
  while (c >= 8 && SameEight(a + c - 8, b + c - 8)) c -= 8;
  while (c > 0 && a[c - 1] == b[c - 1]) --c;
  return c;
}

// Paints one row: the row's cells as the terminal shows them, and the pen,
// change as the bytes are written.
struct RowPainter {
  const ScreenGrid& wanted;
  int row;
  Clip clip;
  const GlyphTable& glyphs;  // in the terminal's character set
  const OneByteGlyphs& oneByte;
  Row shown;
  Pen pen;
  std::string& out;
  bool blanked = false;  // a cell that showed something was blanked
  // Where the painting stood when it came to the split column.
  int split = kScreenColumns;
  std::size_t splitBytes = 0;
  Pen splitPen;
  bool splitBlanked = false;
  bool tailSplit = false;  // the split is where the row's blank tail starts
  bool tailLeft = false;   // the tail was left for the erase

  const Cell* want = wanted.RowCells(row);  // the cells of `wanted` this row is to show
  // The cells within the clip that the terminal does not show as wanted,
  // as they were before painting.
  ColumnSet changed;
  void ShowRow(int wantedRow) { want = wanted.RowCells(wantedRow); }
  const Cell& Want(int column) const { return want[column]; }
  // 1 where the wanted cell is the program's and the shown one does not
  // show it (as Shows tells), worked out without branches: most cells of a
  // run differ, so the scan does not guess cell by cell.
  static std::uint64_t ChangedBit(const Cell& shownCell, const Cell& wantedCell) {
    const bool same = shownCell.known & (shownCell.code == wantedCell.code);
    return static_cast<std::uint64_t>(wantedCell.known & !same);
  }
  // 64 columns to a word, kept in a local, which the cells' bytes cannot
  // alias. Cells the same byte for byte at either end of the row (blank
  // tails, most often) are passed eight at a time: they show what is
  // wanted or are not the program's.
  void FindChanges() {
    const int from = FirstDifferent(shown.data(), want, clip.columns);
    const int to = from + EndOfDifferent(shown.data() + from, want + from, clip.columns - from);
    for (int first = 0; first < kScreenColumns; first += 64) {
      std::uint64_t differ = 0;
      const int start = std::max(first, from);
      const int end = std::min(first + 64, to);
      const Cell* s = shown.data() + start;
      const Cell* w = want + start;
      for (int i = 0, bit = start - first; i < end - start; ++i, ++bit) {
        differ |= ChangedBit(s[i], w[i]) << bit;
      }
      changed.SetWord(first / 64, differ);
    }
  }

  // The bytes of the cells from `from` up to `to` written again as they
  // are wanted, or -1 when one of them is not the program's or they would
  // be too long.
  int RewriteCost(int from, int to) const {
    if (from > to || to - from > kLongestRewrite) return -1;
    int cost = 0;
    for (int c = from; c < to; ++c) {
      if (!Want(c).known) return -1;
      cost += static_cast<int>(glyphs[Want(c).code].size());
    }
    return cost;
  }

  // How the cursor goes from `at` to `column` of this row: by a motion, or
  // by writing the cells before it again where that is shorter (on this
  // row, or after a motion to the row that keeps the column or returns to
  // its start).
  struct Move {
    int cost;
    int rewriteFrom;  // -1: a motion
    bool toStart;     // a CR before the rewrite
  };
  Move PlanMove(const Pen& at, int column) const {
    if (at.placed && at.at.row == row && at.at.column < column) {
      // Cells written again for fewer bytes than any motion to the right
      // takes win without weighing the motions.
      const int rewrite = RewriteCost(at.at.column, column);
      if (rewrite >= 0 && rewrite < kShortestMoveRight) return {rewrite, at.at.column, false};
    }
    const int motion = MotionCost(at, {row, column});
    if (!at.placed) return {motion, -1, false};
    int from = at.at.column;
    int prefix = 0;
    bool toStart = false;
    if (at.at.row != row) {
      prefix = VerticalCost(at.at.row, row);
      if (from > column) {
        prefix += 1;
        from = 0;
        toStart = true;
      }
    }
    const int rewrite = RewriteCost(from, column);
    if (rewrite < 0 || prefix + rewrite >= motion) return {motion, -1, false};
    return {prefix + rewrite, from, toStart};
  }

  void MoveTo(int column) {
    const Move move = PlanMove(pen, column);
    if (move.rewriteFrom < 0) {
      AppendMotion(pen, {row, column}, out);
    } else {
      if (pen.at.row != row) out += VerticalMotion(pen.at.row, row);
      if (move.toStart) out += seq::kCarriageReturn;
      if (move.rewriteFrom < column) AppendGlyphs(move.rewriteFrom, column);
    }
    pen.at = {row, column};
    pen.placed = true;
  }

  // The glyphs of the cells from `from` up to `to` as they are wanted,
  // gathered and appended at once. A glyph is 4 bytes at most (UTF-8),
  // so a row's run always fits.
  void AppendGlyphs(int from, int to) {
    char bytes[kScreenColumns * 4];
    std::size_t n = 0;
    for (int c = from; c < to; ++c) {
      const std::uint8_t code = Want(c).code;
      if (oneByte[code] != 0) {
        bytes[n++] = oneByte[code];  // most glyphs are one byte
      } else {
        std::memcpy(bytes + n, glyphs[code].data(), glyphs[code].size());
        n += glyphs[code].size();
      }
    }
    out.append(bytes, n);
    std::memcpy(&shown[static_cast<std::size_t>(from)], &Want(from),
                static_cast<std::size_t>(to - from) * sizeof(Cell));
  }

  // One of the changed cells from `from` up to `to` is to be blank.
  bool BlanksACell(int from, int to) const {
    for (int c = from; c < to; ++c) {
      if (Want(c).code == ' ' && changed.Has(c)) return true;
    }
    return false;
  }

  // Draws the cells from `from` up to `to`, each as it is wanted.
  void DrawRun(int from, int to) {
    if (!pen.placed || pen.at != Position{row, from}) MoveTo(from);
    AppendGlyphs(from, to);
    blanked = blanked || BlanksACell(from, to);
    pen.at.column = to;
    if (to >= clip.columns) pen.placed = false;  // a pending wrap
  }

  // True when the cursor, standing after a run at `from`, is best taken to
  // the next run at `to` by writing the cells between them again: the run
  // and the next are then drawn as one.
  bool RewriteJoins(int from, int to) const {
    return PlanMove(Pen{{row, from}, true, true}, to).rewriteFrom >= 0;
  }

  // Each run of changed cells from `from` up to `end` drawn, with the
  // unchanged cells between two runs where writing them again is the
  // shortest way past them.
  void PaintSpan(int from, int end) {
    int c = changed.Next(from, end, true);
    while (c < end) {
      int stop = changed.Next(c, end, false);
      int next = changed.Next(stop, end, true);
      while (next < end && RewriteJoins(stop, next)) {
        stop = changed.Next(next, end, false);
        next = changed.Next(stop, end, true);
      }
      DrawRun(c, stop);
      c = next;
    }
  }

  // The changed cells before `end`; where the painting stands at the split
  // column is kept as it comes there.
  void Paint(int end) {
    FindChanges();
    PaintSpan(0, std::min(split, end));
    if (split > end) return;
    MarkSplit();
    if (!ErasingTailWins(end)) PaintSpan(split, end);
  }
  void MarkSplit() {
    splitBytes = out.size();
    splitPen = pen;
    splitBlanked = blanked;
  }
  // Each changed cell of the tail from the split column costs a byte at
  // least, so where they outnumber the bytes of the erase the erase is
  // sure to be chosen: the tail is then not painted only to be dropped.
  // Only where the split is the start of the row's blank tail.
  bool ErasingTailWins(int end) {
    if (!tailSplit || end != clip.columns) return false;
    const int count = changed.CountIn(split, end);
    tailLeft = count > 0 && count > EraseCost(pen, split);
    return tailLeft;
  }

  // The bytes that blanking from `column` to the right edge takes from the
  // pen `at`.
  int EraseCost(const Pen& at, int column) const {
    const int erase = static_cast<int>(
        clip.rightEdge ? seq::Plain(seq::kEraseLine).size()
                       : seq::Counted(seq::kEraseCells, clip.columns - column).size());
    return PlanMove(at, column).cost + erase;
  }

  // The cells from `from` up to `to` shown blank, copied from a blank row
  // at once rather than set one by one.
  void BlankCells(int from, int to) {
    static const ScreenGrid kBlankRow(1);
    std::memcpy(shown.data() + from, kBlankRow.RowCells(0),
                static_cast<std::size_t>(to - from) * sizeof(Cell));
  }

  // Blanks the row from `column` to the clip's right edge: to the end of
  // the line where that is the terminal's edge, by a count of cells where
  // the terminal is wider.
  void EraseFrom(int column) {
    MoveTo(column);
    out += clip.rightEdge ? seq::Plain(seq::kEraseLine)
                          : seq::Counted(seq::kEraseCells, clip.columns - column);
    BlankCells(column, clip.columns);
    blanked = true;
  }
};

// Where the row's run of blanks at its right end begins.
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

// A painter of a row that writes its bytes after those in `out`.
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

// On a screen all known, the painted row is all known too: its cells are
// the view's, the wanted cells it drew (only known ones are) and blanks.
void FinishRow(const RowPainter& p, TerminalView& view) {
  if (view.cells.AllKnown()) {
    view.cells.SetKnownRow(p.row, p.shown.data());
  } else {
    view.cells.SetRow(p.row, p.shown.data());
  }
  view.pen = p.pen;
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

// A changed row: each changed cell drawn, or the cells before the row's
// blank tail drawn and the tail erased, whichever is shorter. True when
// something shown was blanked.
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

// Where the plain painting stood as it came to each row: its bytes so far
// and the pen. An erase from a later row paints the rows before it the
// same way, so it starts from there.
// One program, one thread: a frame's starts keep their room for the next.
// Each row that the painting may change is kept too, as the terminal
// showed it before (`kept`); a row not kept was not painted.
struct RowStarts {
  void Resize(int rows) {
    bytes.resize(static_cast<std::size_t>(rows));
    pen.resize(bytes.size());
    shown.resize(bytes.size());
    kept.assign(bytes.size(), 0);
  }
  // Row `r` as the terminal showed it before the plain painting.
  const Cell* ShownBefore(int r, const TerminalView& painted) const {
    const auto at = static_cast<std::size_t>(r);
    return kept[at] != 0 ? shown[at].data() : painted.cells.RowCells(r);
  }
  std::vector<std::size_t> bytes;
  std::vector<Pen> pen;
  std::vector<Row> shown;
  std::vector<std::uint8_t> kept;
};

// The rows from `first` on (those above it show what is wanted).
bool PaintRows(const ScreenGrid& wanted, TerminalView& view, int first, Clip clip, std::string& out,
               RowStarts& starts) {
  bool blanked = false;
  for (int r = 0; r < first; ++r) {
    starts.bytes[static_cast<std::size_t>(r)] = out.size();
    starts.pen[static_cast<std::size_t>(r)] = view.pen;
  }
  for (int r = first; r < clip.rows; ++r) {
    const auto at = static_cast<std::size_t>(r);
    starts.bytes[at] = out.size();
    starts.pen[at] = view.pen;
    if (!view.inStep || wanted.RowChanged(r)) {
      std::memcpy(starts.shown[at].data(), view.cells.RowCells(r), sizeof(Row));
      starts.kept[at] = 1;
    }
    blanked = PaintRow(wanted, view, r, clip, out) || blanked;
  }
  return blanked;
}

// The first cell, row by row, that the terminal does not show as wanted.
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

// The rows before `from` painted as the plain painting did (`view` shows
// them so already, its pen where that painting left it), the cells of
// its row before it painted, the screen erased from there to its end, and
// what is wanted there painted on the blank; given up as soon as it comes
// to `enough` bytes.
// A row painted on a blank row from a pen: the same bytes, cells and pen
// after it whichever erase above it came first, so it is painted once.
struct BlankRowPaint {
  bool valid = false;
  Pen before;
  Pen after;
  std::string bytes;
  Row cells;
};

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

Position Clamped(Position p, Clip clip) {
  return {std::clamp(p.row, 0, clip.rows - 1), std::clamp(p.column, 0, clip.columns - 1)};
}

// The cursor goes where the program left it, over cells written again
// where that is shorter.
void PlaceCursor(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip,
                 std::string& out) {
  Position to = Clamped(cursor, clip);
  RowPainter placing = StartRow(wanted, view, to.row, clip, out);
  placing.MoveTo(to.column);
  FinishRow(placing, view);
}

// The places where an erase may start, three at most, held in place.
struct EraseList {
  std::array<Position, 3> at;
  std::size_t count = 0;
  int blankRows = 0;  // the first row of the blank rows at the bottom
  const Position* begin() const { return at.data(); }
  const Position* end() const { return at.data() + count; }
};

// Where an erase to the end of the screen may start: the first change, the
// start of its row, the start of the blank rows at the bottom; none before
// a cell that the program has not drawn.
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

// What the erases tried work on, kept from frame to frame (one program,
// one thread), so that once its room is taken trying them allocates
// nothing.
struct EraseScratch {
  std::string plain;  // the plain painting's bytes
  std::string bytes;  // an erase's
  std::optional<TerminalView> painted;
  std::optional<TerminalView> erased;
  std::vector<BlankRowPaint> blankRows;
};

void CopyInto(std::optional<TerminalView>& to, const TerminalView& from) {
  if (to) {
    *to = from;  // into the room it has
  } else {
    to.emplace(from);
  }
}

// Each erase that comes out shorter than the best so far takes its place;
// one that cannot (the rows before it, the erase and the cells it must
// draw again already cost as much) is not tried. `best` is the plain
// painting; `starts` holds the rows as they were before it.
void TryErasesBelow(const ScreenGrid& wanted, Position cursor, const EraseList& erases, Clip clip,
                    const RowStarts& starts, TerminalView& best, std::string& bestBytes) {
  static EraseScratch scratch;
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
      std::swap(best, erased);
    }
  }
}

}  // namespace

namespace {

// The frame's bytes in `out`, which holds nothing before them: the erases
// tried compare and copy it whole.
void PaintFrame(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip,
                std::string& out) {
  clip.rows = std::min({clip.rows, wanted.Rows(), view.cells.Rows()});
  clip.columns = std::clamp(clip.columns, 1, kScreenColumns);
  if (clip.rows <= 0) return;
  if (!view.pen.defaultColours) {
    out += seq::Plain(seq::kDefaultColours);
    view.pen.defaultColours = true;
  }
  std::optional<Position> first = FirstChange(wanted, view, clip);
  if (!first) {
    PlaceCursor(wanted, cursor, view, clip, out);
    view.inStep = true;
    return;
  }
  // The plain painting goes on the view itself; the rows it may change are
  // kept as they were.
  static RowStarts starts;
  starts.Resize(clip.rows);
  const std::size_t colours = out.size();
  const bool blanked = PaintRows(wanted, view, first->row, clip, out, starts);
  PlaceCursor(wanted, cursor, view, clip, out);
  // An erase to the end of the screen saves only what blanking costs: it
  // is tried where something is blanked and the terminal's edges allow it.
  if (blanked && clip.rightEdge && clip.bottomEdge && out.size() - colours > 4) {
    TryErasesBelow(wanted, cursor, EraseStarts(wanted, *first, clip), clip, starts, view, out);
  }
  view.inStep = true;
}

}  // namespace

std::string RenderChanges(const ScreenGrid& wanted, Position cursor, TerminalView& view,
                          Clip clip) {
  std::string out;
  PaintFrame(wanted, cursor, view, clip, out);
  return out;
}

void AppendChanges(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip,
                   std::string& out) {
  // One program, one thread: the scratch keeps its room from frame to frame.
  static std::string frame;
  frame.clear();
  PaintFrame(wanted, cursor, view, clip, frame);
  out += frame;
}

std::string ScrollTerminal(TerminalView& view, int lines, Clip clip, const ScreenGrid* wanted) {
  clip.rows = std::min(clip.rows, view.cells.Rows());
  if (!clip.rightEdge || !clip.bottomEdge || lines <= 0 || lines >= clip.rows) {
    view.inStep = false;  // the grid's rows have moved, the terminal's not
    return {};
  }
  if (wanted != nullptr) clip.rows = std::min(clip.rows, wanted->Rows());
  std::string out;
  if (!view.pen.defaultColours) {
    out = seq::Plain(seq::kDefaultColours);  // the new rows come in the current colours
    view.pen.defaultColours = true;
  }
  const int last = clip.rows - 1;
  for (int line = 0; line < lines; ++line) {
    const Position bottom{last, view.pen.placed ? view.pen.at.column : 0};
    AppendMotion(view.pen, bottom, out);
    out += seq::kLineFeed;
    view.cells.ScrollUp(1, kDefaultAttribute, clip.rows);
    view.pen.at = bottom;
    view.pen.placed = true;
    if (wanted == nullptr) continue;
    // The row that has come in, as it will stand once the rest have.
    RowPainter incoming = StartRow(*wanted, view, last, clip, out);
    incoming.ShowRow(last - (lines - 1 - line));
    incoming.Paint(clip.columns);
    FinishRow(incoming, view);
  }
  return out;
}

void ForgetTerminal(TerminalView& view) {
  view.cells = ScreenGrid(view.cells.Rows(), kUnknownCell);
  view.pen = Pen{{}, false, false};
  view.inStep = false;
}
