#include "platform/terminal/terminal_grid.h"

#include <algorithm>

ScreenGrid::ScreenGrid(int rows, Cell fill)
    : rows_(rows), cells_(static_cast<std::size_t>(rows) * kScreenColumns, fill) {}

void ScreenGrid::Put(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  if (row < 0 || row >= rows_ || column < 0 || column >= kScreenColumns) return;
  cells_[Index(row, column)] = Cell{code == 0 ? std::uint8_t{' '} : code, attribute, true};
}

void ScreenGrid::ScrollUp(int lines, std::uint8_t attribute, int windowRows) {
  int window = std::clamp(windowRows, 0, rows_);
  int n = RowsLeaving(lines, window);
  auto first = cells_.begin();
  auto last = first + static_cast<std::ptrdiff_t>(window) * kScreenColumns;
  std::move(first + static_cast<std::ptrdiff_t>(n) * kScreenColumns, last, first);
  std::fill(last - static_cast<std::ptrdiff_t>(n) * kScreenColumns, last,
            Cell{' ', attribute, true});
}

int ScreenGrid::RowsLeaving(int lines, int windowRows) {
  return (lines <= 0 || lines >= windowRows) ? windowRows : lines;
}
