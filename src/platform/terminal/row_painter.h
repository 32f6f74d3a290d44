// The row painter: the bytes that bring one row of the terminal from what
// it shows to what is wanted, each run of changed cells drawn after the
// shortest way to it (a motion, or the cells before it written again),
// and a row's blank tail written or erased, whichever is shorter.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/screen_grid.h"
#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal_motion.h"
#include "platform/terminal/terminal_output.h"
#include "text/cp437.h"

namespace paint {

using Row = std::array<Cell, kScreenColumns>;

// A motion longer than this is never beaten by writing cells again.
constexpr int kLongestRewrite = 8;

// The terminal shows what is wanted there; every cell is drawn in the
// default colours, so the glyph alone tells.
inline bool Shows(const Cell& shown, const Cell& wanted) {
  return shown.known && shown.code == wanted.code;
}
inline bool IsBlank(const Cell& cell) { return cell.known && cell.code == ' '; }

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

const OneByteGlyphs& OneByteGlyphsOf(Charset charset);

// Eight cells the same byte for byte, compared as three words.
inline bool SameEight(const Cell* a, const Cell* b) {
  static_assert(8 * sizeof(Cell) == 3 * sizeof(std::uint64_t));
  std::uint64_t x[3];
  std::uint64_t y[3];
  std::memcpy(x, a, sizeof x);
  std::memcpy(y, b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}

// Of the first `n` cells of two rows: the first that differs (`n` when
// none does), and the end of the last that differs (0 when none does).
inline int FirstDifferent(const Cell* a, const Cell* b, int n) {
  int c = 0;
  while (c + 8 <= n && SameEight(a + c, b + c)) c += 8;
  while (c < n && a[c] == b[c]) ++c;
  return c;
}
inline int EndOfDifferent(const Cell* a, const Cell* b, int n) {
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

  // Each run of changed cells from `from` up to `end` drawn. The way from
  // one run to the next is MoveTo's: the unchanged cells between them are
  // written again where that is the shortest way past them.
  void PaintSpan(int from, int end) {
    for (int c = changed.Next(from, end, true); c < end;) {
      const int stop = changed.Next(c, end, false);
      DrawRun(c, stop);
      c = changed.Next(stop, end, true);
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

// A painter of a row that writes its bytes after those in `out`.
RowPainter StartRow(const ScreenGrid& wanted, const TerminalView& view, int row, Clip clip,
                    std::string& out);
// On a screen all known, the painted row is all known too: its cells are
// the view's, the wanted cells it drew (only known ones are) and blanks.
void FinishRow(const RowPainter& p, TerminalView& view);
// Where the row's run of blanks at its right end begins.
int BlankTailStart(const ScreenGrid& grid, int row, int columns);
// A changed row: each changed cell drawn, or the cells before the row's
// blank tail drawn and the tail erased, whichever is shorter. True when
// something shown was blanked.
bool PaintRow(const ScreenGrid& wanted, TerminalView& view, int row, Clip clip, std::string& out);
// The first cell, row by row, that the terminal does not show as wanted.
std::optional<Position> FirstChange(const ScreenGrid& wanted, const TerminalView& view, Clip clip);
// The cursor goes where the program left it, over cells written again
// where that is shorter.
void PlaceCursor(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip,
                 std::string& out);

}  // namespace paint
