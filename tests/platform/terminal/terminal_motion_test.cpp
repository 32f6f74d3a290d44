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

// The painter writes cells again without weighing the motions where they
// cost fewer bytes than this: no motion to the right may be shorter.
TEST(TerminalMotion, NoMotionToTheRightIsShorterThanTheShortestMoveRight) {
  for (bool placed : {true, false}) {
    for (int row : {0, 7, 24}) {
      for (int from = 0; from < kScreenColumns; ++from) {
        for (int to = from + 1; to < kScreenColumns; ++to) {
          const Pen pen{{row, from}, placed, true};
          ASSERT_GE(MotionCost(pen, {row, to}), kShortestMoveRight)
              << "row " << row << " from " << from << " to " << to
              << (placed ? "" : " (not placed)");
        }
      }
    }
  }
}

}  // namespace
