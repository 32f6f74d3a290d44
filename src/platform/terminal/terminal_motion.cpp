/*
 * Moves the terminal's cursor with as few bytes as the known motions allow. The cost functions
 * work out a motion's length without building it; the choice between a relative and an absolute
 * motion rests on those lengths, and the Add functions then write the bytes. A cost and the bytes
 * it stands for must therefore change together. MotionCost gives callers the length of what
 * AppendMotion would write for the same pen and target.
 */
#include "platform/terminal/terminal_motion.h"

#include "platform/terminal/escape_sequences.h"

namespace {

constexpr int kMostBackspaces = 4;
// ESC [ and the final byte.
constexpr int kSequenceFrame = kShortestMoveRight;

int Digits(int n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// The length of seq::Counted(form, count).
int CountedCost(int count) { return kSequenceFrame + (count != 1 ? Digits(count) : 0); }

// The length of seq::CursorTo(row, column).
int CursorToCost(int row, int column) {
  int cost = kSequenceFrame;
  if (row != 0 || column != 0) cost += Digits(row + 1);
  if (column != 0) cost += 1 + Digits(column + 1);
  return cost;
}

// The ways along a row, in the order in which they are preferred: of two
// as short, the first is taken.
enum class Along : std::uint8_t { None, Right, Absolute, Left, FromStart, Backspaces };

struct HorizontalChoice {
  Along way;
  int cost;
};

// Both the costing and the writing ask this function, so they agree on the way taken.
HorizontalChoice ChooseHorizontal(int from, int to) {
  if (to == from) return {Along::None, 0};
  const int absolute = CountedCost(to + 1);
  if (to > from) {
    const int right = CountedCost(to - from);
    return absolute < right ? HorizontalChoice{Along::Absolute, absolute}
                            : HorizontalChoice{Along::Right, right};
  }
  const int back = from - to;
  HorizontalChoice best{Along::Left, CountedCost(back)};
  // A carriage return, then a move right unless the target is column 0.
  const int fromStart = 1 + (to > 0 ? CountedCost(to) : 0);
  if (fromStart < best.cost) best = {Along::FromStart, fromStart};
  // From column 12 to 10, two backspaces beat the 4 bytes of a counted move left. From 1 to 0 the
  // carriage return, also one byte, has already been taken.
  if (back <= kMostBackspaces && back < best.cost) best = {Along::Backspaces, back};
  // From column 79 to 5, left and from-start cost 5 each, while the absolute column 6 costs 4 and
  // wins. On a tie the earlier choice stays.
  if (absolute < best.cost) best = {Along::Absolute, absolute};
  return best;
}

void AddHorizontal(int from, int to, seq::Bytes& bytes) {
  const HorizontalChoice choice = ChooseHorizontal(from, to);
  switch (choice.way) {
    case Along::None: return;
    case Along::Right: seq::AddCounted(bytes, seq::kCursorRight, to - from); return;
    case Along::Absolute: seq::AddCounted(bytes, seq::kCursorColumn, to + 1); return;
    case Along::Left: seq::AddCounted(bytes, seq::kCursorLeft, from - to); return;
    case Along::FromStart:
      bytes.Add(seq::kCarriageReturn);
      if (to > 0) seq::AddCounted(bytes, seq::kCursorRight, to);
      return;
    case Along::Backspaces:
      for (int i = to; i < from; ++i) bytes.Add(seq::kBackspace);
      return;
  }
}

// Down by line feeds where they are shorter than the sequence.
bool DownByLineFeeds(int down) { return down < CountedCost(down); }

// The absolute motion is taken unless the relative one is shorter.
bool RelativeIsShorter(const Pen& pen, Position to) {
  return VerticalCost(pen.at.row, to.row) + ChooseHorizontal(pen.at.column, to.column).cost <
         CursorToCost(to.row, to.column);
}

}  // namespace

int VerticalCost(int from, int to) {
  if (to == from) return 0;
  if (to < from) return CountedCost(from - to);
  const int down = to - from;
  return DownByLineFeeds(down) ? down : CountedCost(down);
}

namespace {

void AddVertical(int from, int to, seq::Bytes& bytes) {
  if (to == from) return;
  const int down = to - from;
  if (to < from) {
    seq::AddCounted(bytes, seq::kCursorUp, -down);
  } else if (!DownByLineFeeds(down)) {
    seq::AddCounted(bytes, seq::kCursorDown, down);
  } else {
    // With OPOST off a line feed keeps the column, which AddHorizontal relies on. On the
    // terminal's last row it would scroll, so `to` must be a row the terminal has.
    for (int i = 0; i < down; ++i) bytes.Add(seq::kLineFeed);
  }
}

}  // namespace

std::string VerticalMotion(int from, int to) {
  seq::Bytes bytes;
  AddVertical(from, to, bytes);
  return std::string(bytes.View());
}

int MotionCost(const Pen& pen, Position to) {
  // Until the pen is placed its position means nothing, so the absolute motion is the one choice.
  if (!pen.placed) return CursorToCost(to.row, to.column);
  if (pen.at == to) return 0;
  const int relative =
      VerticalCost(pen.at.row, to.row) + ChooseHorizontal(pen.at.column, to.column).cost;
  const int absolute = CursorToCost(to.row, to.column);
  return relative < absolute ? relative : absolute;
}

void AppendMotion(const Pen& pen, Position to, std::string& out) {
  seq::Bytes bytes;
  // A tie goes to the absolute motion: from the top left to row 10, column 0, both cost 5. A pen
  // already at the target takes the other branch, where neither call adds a byte.
  if (!pen.placed || (pen.at != to && !RelativeIsShorter(pen, to))) {
    seq::AddCursorTo(bytes, to.row, to.column);
  } else {
    AddVertical(pen.at.row, to.row, bytes);
    AddHorizontal(pen.at.column, to.column, bytes);
  }
  out.append(bytes.data, bytes.size);
}

std::string CursorMotion(const Pen& pen, Position to) {
  std::string out;
  AppendMotion(pen, to, out);
  return out;
}
