// The splitter of DOS text into lines, fed one byte at a time as the
// readers feed it.
#include "text/dos_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/row_names.h"

namespace {

struct Split {
  std::vector<std::string> lines;
  std::size_t taken = 0;  // bytes taken before the end of the file
};

// Reads like the program's reader: a line ends at its CR (with the LF
// behind it), at a Ctrl-Z, or at the physical end.
Split SplitAll(const std::string& bytes, std::size_t width) {
  using Role = DosLineSplitter::Role;
  DosLineSplitter split(width);
  Split out;
  bool ended = false;
  while (!ended && out.taken < bytes.size()) {
    split.StartLine();
    for (; out.taken < bytes.size(); ++out.taken) {
      const Role role = split.Take(static_cast<unsigned char>(bytes[out.taken]));
      if (role == Role::NextLine) break;
      if (role == Role::EndMark) {
        ended = true;
        break;
      }
      if (role == Role::LfAfterCr) {
        ++out.taken;
        break;
      }
    }
    if (!ended || !split.Text().empty()) out.lines.push_back(split.Text());
  }
  return out;
}

struct Row {
  const char* name;
  std::string bytes;
  std::size_t width;
  std::vector<std::string> lines;
  std::size_t taken;
};

using DosLineCut = RowTest<Row>;

std::vector<Row> Rows() {
  return {
      {"CR LF", "A\r\nB\r\n", 255, {"A", "B"}, 6},
      {"a CR alone ends a line", "A\rB", 255, {"A", "B"}, 3},
      {"a LF alone is a character", "A\nB\r\n", 255, {"A\nB"}, 5},
      {"CR CR LF: an empty line", "A\r\r\nB", 255, {"A", "", "B"}, 5},
      {"Ctrl-Z ends the file and is not taken",
       "A\r\nB\x1a"
       "C\r\n",
       255,
       {"A", "B"},
       4},
      {"only the width is kept", "ABCDEF\r\n", 3, {"ABC"}, 8},
  };
}

TEST_P(DosLineCut, CutsAsTheReaderDoes) {
  const Split got = SplitAll(row.bytes, row.width);
  EXPECT_EQ(got.lines, row.lines) << row.name;
  EXPECT_EQ(got.taken, row.taken) << row.name;
}

INSTANTIATE_TEST_SUITE_P(DosLineSplitter, DosLineCut, ::testing::ValuesIn(Rows()), ByRowName());

TEST(DosLineSplitter, CountsTheWholeLengthTheEditorsLinesAndLoneLfs) {
  DosLineSplitter split(2);
  split.StartLine();
  for (char c : std::string("AB\nCD")) split.Take(static_cast<unsigned char>(c));
  EXPECT_EQ(split.Text(), "AB");
  EXPECT_EQ(split.Length(), 5u);
  EXPECT_EQ(split.Number(), 1u);
  EXPECT_EQ(split.EditorLine(), 2u);
  EXPECT_EQ(split.LoneLfCount(), 1u);
  EXPECT_EQ(split.FirstLoneLfEditorLine(), 1u);
  EXPECT_EQ(split.FirstLoneLfLine(), 1u);
  EXPECT_EQ(split.Take('\r'), DosLineSplitter::Role::Cr);
  EXPECT_EQ(split.Take('\n'), DosLineSplitter::Role::LfAfterCr);
  EXPECT_EQ(split.EditorLine(), 3u);
}

}  // namespace
