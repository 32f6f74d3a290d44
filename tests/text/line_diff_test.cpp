#include "text/line_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lines "1" to "20", with some of them replaced.
std::vector<std::string> Numbers(const std::vector<std::pair<int, std::string>>& replaced = {}) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 20; ++i) lines.push_back(std::to_string(i));
  for (const auto& [line, text] : replaced) lines[static_cast<std::size_t>(line - 1)] = text;
  return lines;
}

struct DiffCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
  const char* hunks;  // as diff -u prints them, after its two names
};

class Diff : public testing::TestWithParam<DiffCase> {};

TEST_P(Diff, IsWhatDiffUPrints) {
  const DiffCase& row = GetParam();
  const std::string diff = UnifiedDiff(row.before, row.after, "a", "b");
  EXPECT_EQ(diff, *row.hunks == '\0' ? std::string() : std::string("--- a\n+++ b\n") + row.hunks);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Diff,
    testing::Values(
        DiffCase{"Equal", Numbers(), Numbers(), ""},
        DiffCase{"OneLineWithItsContext", Numbers(), Numbers({{10, "ten"}}),
                 "@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-10\n+ten\n 11\n 12\n 13\n"},
        DiffCase{"SixLinesApartIsOneHunk", Numbers(), Numbers({{4, "four"}, {11, "eleven"}}),
                 "@@ -1,14 +1,14 @@\n 1\n 2\n 3\n-4\n+four\n 5\n 6\n 7\n 8\n 9\n 10\n-11\n"
                 "+eleven\n 12\n 13\n 14\n"},
        DiffCase{"SevenLinesApartAreTwoHunks", Numbers(), Numbers({{4, "four"}, {12, "twelve"}}),
                 "@@ -1,7 +1,7 @@\n 1\n 2\n 3\n-4\n+four\n 5\n 6\n 7\n"
                 "@@ -9,7 +9,7 @@\n 9\n 10\n 11\n-12\n+twelve\n 13\n 14\n 15\n"},
        DiffCase{"FromNothing", {}, {"x", "y"}, "@@ -0,0 +1,2 @@\n+x\n+y\n"},
        DiffCase{"ToNothing", {"x", "y"}, {}, "@@ -1,2 +0,0 @@\n-x\n-y\n"},
        DiffCase{"ALineInserted", {"a", "c"}, {"a", "b", "c"}, "@@ -1,2 +1,3 @@\n a\n+b\n c\n"}),
    [](const testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

TEST(SplitLines, EachLineWithoutItsEnd) {
  EXPECT_EQ(SplitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitLines("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
