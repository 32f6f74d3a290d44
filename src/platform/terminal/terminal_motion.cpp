#include "platform/terminal/terminal_motion.h"

#include "platform/terminal/escape_sequences.h"

namespace {

constexpr int kMostBackspaces = 4;

const std::string& Shorter(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

// Moving along a row from one column to another; empty when they are the
// same. Relative motions first: of two as short, the first is taken.
std::string HorizontalMotion(int from, int to) {
  if (to == from) return {};
  const std::string absolute = seq::Counted(seq::kCursorColumn, to + 1);
  if (to > from) return Shorter(seq::Counted(seq::kCursorRight, to - from), absolute);
  int back = from - to;
  std::string best = seq::Counted(seq::kCursorLeft, back);
  std::string fromStart(1, seq::kCarriageReturn);
  if (to > 0) fromStart += seq::Counted(seq::kCursorRight, to);
  best = Shorter(best, fromStart);
  if (back <= kMostBackspaces)
    best = Shorter(best, std::string(static_cast<std::size_t>(back), seq::kBackspace));
  return Shorter(best, absolute);
}

}  // namespace

std::string VerticalMotion(int from, int to) {
  if (to == from) return {};
  if (to < from) return seq::Counted(seq::kCursorUp, from - to);
  int down = to - from;
  return Shorter(seq::Counted(seq::kCursorDown, down),
                 std::string(static_cast<std::size_t>(down), seq::kLineFeed));
}

std::string CursorMotion(const Pen& pen, Position to) {
  std::string absolute = seq::CursorTo(to.row, to.column);
  if (!pen.placed) return absolute;
  if (pen.at == to) return {};
  return Shorter(absolute,
                 VerticalMotion(pen.at.row, to.row) + HorizontalMotion(pen.at.column, to.column));
}
