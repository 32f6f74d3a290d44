// The search for an erase below: where the plain painting of a frame has
// blanked something, an erase to the end of the screen from the first
// change, the start of its row or the start of the blank rows at the
// bottom, with what is wanted painted on the blank, is tried; the
// shortest wins.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/row_painter.h"

namespace paint {

// Where the plain painting stood as it came to each row: its bytes so far
// and the pen. An erase from a later row paints the rows before it the
// same way, so it starts from there.
// They are kept with the view from frame to frame, and keep their room.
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

// A row painted on a blank row from a pen: the same bytes, cells and pen
// after it whichever erase above it came first, so it is painted once.
struct BlankRowPaint {
  bool valid = false;
  Pen before;
  Pen after;
  std::string bytes;
  Row cells;
};

// What the erases tried work on, kept from frame to frame with the view
// they paint, so that once its room is taken trying them allocates
// nothing.
struct EraseScratch {
  std::string plain;  // the plain painting's bytes
  std::string bytes;  // an erase's
  std::optional<TerminalView> painted;
  std::optional<TerminalView> erased;
  std::vector<BlankRowPaint> blankRows;
};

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
EraseList EraseStarts(const ScreenGrid& wanted, Position first, Clip clip);
// Each erase that comes out shorter than the best so far takes its place;
// one that cannot (the rows before it, the erase and the cells it must
// draw again already cost as much) is not tried. `best` is the plain
// painting; `starts` holds the rows as they were before it.
void TryErasesBelow(const ScreenGrid& wanted, Position cursor, const EraseList& erases, Clip clip,
                    const RowStarts& starts, TerminalView& best, std::string& bestBytes,
                    EraseScratch& scratch);

}  // namespace paint
