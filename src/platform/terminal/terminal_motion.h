// The shortest control sequences that move the terminal's cursor.
#pragma once

#include <string>

#include "platform/console.h"

// The terminal's cursor and colours, as the backend knows them. After a
// glyph in the last column the terminal's cursor is not placed: terminals
// differ in where a pending wrap leaves it. At start, and after the
// terminal has been out of our hands, neither the place nor the colours
// are known.
struct Pen {
  Position at;
  bool placed = true;
  bool defaultColours = true;  // the terminal draws in its default colours
  bool operator==(const Pen&) const = default;
};

// No motion to the right along a row takes fewer bytes: each is a
// sequence, ESC [ and its final byte at least.
inline constexpr int kShortestMoveRight = 3;

// The fewest bytes that take the cursor from the pen's place to `to`
// (absolute when the pen is not placed). Moving down uses LF, which keeps
// the column with output processing off; `to` must be on the screen.
std::string CursorMotion(const Pen& pen, Position to);
void AppendMotion(const Pen& pen, Position to, std::string& out);
// How many bytes that motion takes: counted, not built, so that motions
// can be weighed against each other cheaply.
int MotionCost(const Pen& pen, Position to);
// Moving up or down a column from one row to another, and its bytes.
std::string VerticalMotion(int from, int to);
int VerticalCost(int from, int to);
