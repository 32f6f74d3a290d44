#include "platform/terminal/terminal_motion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace {

// The diff weighs motions by their counted cost and writes only the one it
// takes: the count must be the bytes written, for every pen and target.
TEST(TerminalMotion, TheCountedCostIsTheLengthOfTheMotionWritten) {
  constexpr int kRows = 30;
  const Position pens[] = {{0, 0}, {0, 79}, {5, 3}, {9, 9}, {12, 40}, {24, 0}, {24, 79}, {29, 11}};
  for (bool placed : {true, false}) {
    for (Position from : pens) {
      const Pen pen{from, placed, true};
      for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
          const Position to{row, column};
          const std::string motion = CursorMotion(pen, to);
          ASSERT_EQ(MotionCost(pen, to), static_cast<int>(motion.size()))
              << "from " << from.row << "," << from.column << (placed ? "" : " (not placed)")
              << " to " << row << "," << column << ": " << motion;
        }
      }
    }
  }
  for (int from = 0; from < kRows; ++from) {
    for (int to = 0; to < kRows; ++to) {
      ASSERT_EQ(VerticalCost(from, to), static_cast<int>(VerticalMotion(from, to).size()))
          << from << " to " << to;
    }
  }
}

}  // namespace
