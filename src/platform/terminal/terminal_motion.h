// The shortest control sequences that move the terminal's cursor, and the
// ones that change its colours to a PC attribute.
#pragma once

#include <cstdint>
#include <string>

struct Position {
  int row = 0;  // 0-based
  int column = 0;
  bool operator==(const Position&) const = default;
};

// The terminal's cursor and current attribute, as the backend knows them.
// After a glyph in the last column the terminal's cursor is not placed:
// terminals differ in where a pending wrap leaves it.
struct Pen {
  Position at;
  bool placed = true;
  std::uint8_t attribute = 7;
};

// The fewest bytes that take the cursor from the pen's place to `to`
// (absolute when the pen is not placed). Moving down uses LF, which keeps
// the column with output processing off; `to` must be on the screen.
std::string CursorMotion(const Pen& pen, Position to);
// Moves to an absolute place.
std::string CursorTo(Position to);
// The sequence that switches from one attribute to another; attribute 7 is
// the terminal's default colours.
std::string AttributeChange(std::uint8_t from, std::uint8_t to);
