// A screen of cells, 80 columns wide: the shadow grid that the program
// draws on, and the backend's picture of what the terminal shows.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/console.h"

inline constexpr std::uint8_t kDefaultAttribute = 7;

// A trivial type, so that rows and grids are copied as bytes: every cell
// is made from one of the constants below or with all three fields.
struct Cell {
  std::uint8_t code;
  std::uint8_t attribute;
  bool known;  // false: what the terminal shows there is not known
  bool operator==(const Cell&) const = default;
};
static_assert(std::is_trivial_v<Cell>);

inline constexpr Cell kBlankCell{' ', kDefaultAttribute, true};
// A cell of which nothing is known: on the terminal, one the backend has
// not drawn; in the program's grid, one the program has not drawn, which
// the backend leaves as the terminal shows it.
inline constexpr Cell kUnknownCell{' ', kDefaultAttribute, false};

class ScreenGrid {
 public:
  explicit ScreenGrid(int rows, Cell fill = kBlankCell);
  int Rows() const { return rows_; }
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  // The first `columns` cells of a row are the same in both grids, byte for
  // byte (a quick test before one cell at a time).
  bool SameCells(int row, const ScreenGrid& other, int otherRow, int columns) const;
  // Draws a glyph; 0 is drawn as a blank. Outside the grid nothing happens.
  void Put(int row, int column, std::uint8_t code, std::uint8_t attribute);
  // The same for each glyph of a run along the row, from `column` on, up
  // to the row's end.
  void PutRun(int row, int column, std::string_view codes, std::uint8_t attribute);
  void Set(int row, int column, const Cell& cell) {
    Cell& at = cells_[Index(row, column)];
    unknown_ += (cell.known ? 0 : 1) - (at.known ? 0 : 1);
    at = cell;
    changed_[static_cast<std::size_t>(row)] = 1;
  }
  // A row's cells, kScreenColumns of them, and the same set at once.
  const Cell* RowCells(int row) const { return &cells_[Index(row, 0)]; }
  void SetRow(int row, const Cell* cells);
  // The same where the grid is all known and so are the cells: nothing is
  // counted.
  void SetKnownRow(int row, const Cell* cells);
  // Sets rows from `first` up to `end` to the cell.
  void FillRows(int first, int end, const Cell& cell);
  // True when every cell is known.
  bool AllKnown() const { return unknown_ == 0; }
  // Moves rows 1 to window-1 up by `lines` and blanks the rows that come
  // free; 0 lines, or as many as the window, blanks all of it.
  void ScrollUp(int lines, std::uint8_t attribute, int windowRows);
  // How many rows a scroll of `lines` moves out of a window of that many.
  static int RowsLeaving(int lines, int windowRows);
  // Each row carries a changed mark: set when a cell of it is set, carried
  // along when a scroll moves it, set on the rows a scroll blanks. A new
  // grid has every row marked.
  bool RowChanged(int row) const { return changed_[static_cast<std::size_t>(row)] != 0; }
  void ClearChanges();

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * kScreenColumns + static_cast<std::size_t>(column);
  }
  // Sets the cells of the rows from `first` up to `end`, and nothing else.
  void FillCells(int first, int end, const Cell& cell);
  // How many unknown cells the rows from `first` up to `end` hold.
  int UnknownIn(int first, int end) const;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<std::uint8_t> changed_;  // a mark for each row (1: changed)
  int unknown_;                        // cells not known
};
