#include "platform/screen_grid.h"

#include <algorithm>
#include <cstring>

static_assert(sizeof(Cell) == 3, "cells compare byte for byte");

ScreenGrid::ScreenGrid(int rows, Cell fill)
    : rows_(rows),
      cells_(static_cast<std::size_t>(rows) * kScreenColumns, fill),
      changed_(static_cast<std::size_t>(rows), 1),
      unknown_(fill.known ? 0 : rows * kScreenColumns) {}

void ScreenGrid::Put(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  if (row < 0 || row >= rows_ || column < 0 || column >= kScreenColumns) return;
  Set(row, column, Cell{code == 0 ? std::uint8_t{' '} : code, attribute, true});
}

void ScreenGrid::PutRun(int row, int column, std::string_view codes, std::uint8_t attribute) {
  if (row < 0 || row >= rows_ || column < 0 || column >= kScreenColumns) return;
  const std::size_t n = std::min(codes.size(), static_cast<std::size_t>(kScreenColumns - column));
  Cell* at = &cells_[Index(row, column)];
  // Most grids are all known: the cells are then set without counting.
  if (unknown_ != 0) {
    for (std::size_t i = 0; i < n; ++i) unknown_ -= at[i].known ? 0 : 1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto code = static_cast<std::uint8_t>(codes[i]);
    at[i] = Cell{code == 0 ? std::uint8_t{' '} : code, attribute, true};
  }
  changed_[static_cast<std::size_t>(row)] = 1;
}

void ScreenGrid::FillRows(int first, int end, const Cell& cell) {
  first = std::clamp(first, 0, rows_);
  end = std::clamp(end, first, rows_);
  unknown_ -= UnknownIn(first, end);
  if (!cell.known) unknown_ += (end - first) * kScreenColumns;
  FillCells(first, end, cell);
  std::fill(changed_.begin() + first, changed_.begin() + end, 1);
}

// One row is filled cell by cell, the others copied from it row by row.
void ScreenGrid::FillCells(int first, int end, const Cell& cell) {
  if (first >= end) return;
  Cell* row = &cells_[Index(first, 0)];
  std::fill(row, row + kScreenColumns, cell);
  for (int r = first + 1; r < end; ++r) {
    std::memcpy(&cells_[Index(r, 0)], row, kScreenColumns * sizeof(Cell));
  }
}

void ScreenGrid::ClearChanges() { std::fill(changed_.begin(), changed_.end(), 0); }

int ScreenGrid::UnknownIn(int first, int end) const {
  if (unknown_ == 0) return 0;
  return static_cast<int>(
      std::count_if(cells_.begin() + static_cast<std::ptrdiff_t>(Index(first, 0)),
                    cells_.begin() + static_cast<std::ptrdiff_t>(Index(end, 0)),
                    [](const Cell& c) { return !c.known; }));
}

void ScreenGrid::ScrollUp(int lines, std::uint8_t attribute, int windowRows) {
  int window = std::clamp(windowRows, 0, rows_);
  int n = RowsLeaving(lines, window);
  unknown_ -= UnknownIn(0, n);
  auto first = cells_.begin();
  auto last = first + static_cast<std::ptrdiff_t>(window) * kScreenColumns;
  std::move(first + static_cast<std::ptrdiff_t>(n) * kScreenColumns, last, first);
  FillCells(window - n, window, Cell{' ', attribute, true});
  std::move(changed_.begin() + n, changed_.begin() + window, changed_.begin());
  std::fill(changed_.begin() + (window - n), changed_.begin() + window, 1);
}

int ScreenGrid::RowsLeaving(int lines, int windowRows) {
  return (lines <= 0 || lines >= windowRows) ? windowRows : lines;
}

bool ScreenGrid::SameCells(int row, const ScreenGrid& other, int otherRow, int columns) const {
  return std::memcmp(&cells_[Index(row, 0)], &other.cells_[other.Index(otherRow, 0)],
                     static_cast<std::size_t>(columns) * sizeof(Cell)) == 0;
}

void ScreenGrid::SetRow(int row, const Cell* cells) {
  const auto from = static_cast<std::ptrdiff_t>(Index(row, 0));
  auto unknown = [](const Cell* first) {
    return static_cast<int>(
        std::count_if(first, first + kScreenColumns, [](const Cell& c) { return !c.known; }));
  };
  if (unknown_ != 0) unknown_ -= unknown(&cells_[static_cast<std::size_t>(from)]);
  unknown_ += unknown(cells);
  std::memcpy(&cells_[static_cast<std::size_t>(from)], cells, kScreenColumns * sizeof(Cell));
  changed_[static_cast<std::size_t>(row)] = 1;
}

void ScreenGrid::SetKnownRow(int row, const Cell* cells) {
  std::memcpy(&cells_[Index(row, 0)], cells, kScreenColumns * sizeof(Cell));
  changed_[static_cast<std::size_t>(row)] = 1;
}
