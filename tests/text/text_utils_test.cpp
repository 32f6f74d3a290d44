#include "text/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/row_names.h"

namespace {

auto TokenRows() {
  struct Row {
    const char* source;
    std::vector<std::string> tokens;  // successive calls
    std::string rest;                 // what the source holds afterwards
  };
  return std::vector<Row>{
      {"", {""}, ""},
      {"     ", {""}, ""},
      {"  AB;CD ", {"AB"}, "CD"},
      {"A;;B", {"A", "", "B"}, ""},
      {"A ;B", {"A", "", "B"}, ""},
      {"A; B", {"A", "B"}, ""},
      {"A,B;C", {"A", "B", "C"}, ""},
      {"\tX\t", {"X"}, ""},
      {"A   B", {"A", "B"}, ""},
  };
}

using NextTokenRow = RowTest<decltype(TokenRows())::value_type>;

TEST_P(NextTokenRow, SplitsFieldsAsTheAnswerCheckParserNeedsThem) {
  BoundedText<255> source(row.source);
  for (std::size_t i = 0; i < row.tokens.size(); ++i) {
    EXPECT_EQ(NextToken(source).Str(), row.tokens[i]) << row.source << " call " << i;
  }
  EXPECT_EQ(source.Str(), row.rest) << row.source;
}

INSTANTIATE_TEST_SUITE_P(NextToken, NextTokenRow, ::testing::ValuesIn(TokenRows()),
                         SpeltBy<&NextTokenRow::ParamType::source>());

TEST(NextToken, KeepsThe128FirstCharactersOfALongFieldAndLosesTheRest) {
  BoundedText<255> source(std::string(200, 'x'));
  EXPECT_EQ(NextToken(source).Str(), std::string(128, 'x'));
  EXPECT_TRUE(source.Empty());
}

auto DigitsRows() {
  struct Row {
    const char* text;
    int value;
  };
  return std::vector<Row>{
      {"", 0},       {"abc", 0},         {"-7", 7},         {"1 2 3", 123},     {"40000", -25536},
      {"65546", 10}, {"2147483647", -1}, {"2147483648", 0}, {"99999999999", 0}, {"007", 7},
      {"1a2", 12},
  };
}

using DigitsToIntRow = RowTest<decltype(DigitsRows())::value_type>;

TEST_P(DigitsToIntRow, CollectsDigitsAndWrapsTo16Bits) {
  EXPECT_EQ(DigitsToInt(row.text), row.value) << row.text;
}

INSTANTIATE_TEST_SUITE_P(DigitsToInt, DigitsToIntRow, ::testing::ValuesIn(DigitsRows()),
                         SpeltBy<&DigitsToIntRow::ParamType::text>());

TEST(DigitsToInt, ReadsOnlyTheFirst128Characters) {
  std::string text = std::string(128, ' ') + "5";
  EXPECT_EQ(DigitsToInt(text), 0);
}

TEST(IntToText, WritesPlainDecimal) {
  EXPECT_EQ(IntToText(0).Str(), "0");
  EXPECT_EQ(IntToText(-5).Str(), "-5");
  EXPECT_EQ(IntToText(-32768).Str(), "-32768");
  EXPECT_EQ(TwoDigitText(7).Str(), "07");
  EXPECT_EQ(TwoDigitText(30).Str(), "30");
  // The zero goes before any value below 10, even ahead of a minus sign.
  EXPECT_EQ(TwoDigitText(-25536).Str(), "0-25536");
}

auto StripRows() {
  struct Row {
    const char* name;
    const char* stripped;
  };
  return std::vector<Row>{
      {"BASIC.DAT", "BASIC"},         {"A.B.C", "A.B"}, {".DAT", ""}, {"NODOT", "NODOT"},
      {"C:\\PCB.X\\FILE", "C:\\PCB"},
  };
}

using StripExtensionRow = RowTest<decltype(StripRows())::value_type>;

TEST_P(StripExtensionRow, DropsTheLastDotAndWhatFollows) {
  EXPECT_EQ(StripExtension(row.name).Str(), row.stripped) << row.name;
}

INSTANTIATE_TEST_SUITE_P(StripExtension, StripExtensionRow, ::testing::ValuesIn(StripRows()),
                         SpeltBy<&StripExtensionRow::ParamType::name>());

// Only the first 50 characters are looked at.
TEST(StripExtension, LooksAtTheFirst50CharactersOnly) {
  EXPECT_EQ(StripExtension(std::string(50, 'A') + ".DAT").Str(), std::string(50, 'A'));
}

TEST(UpperCase, ChangesOnlyAToZ) {
  BoundedText<20> t("basic.dat \x81\xe9z{");
  UpperCaseInPlace(t);
  EXPECT_EQ(t.Str(), "BASIC.DAT \x81\xe9Z{");
}

TEST(Trim, RemovesBlanksAndControlCharactersButKeepsByte255) {
  // Byte 255 stops the trim from the right, which keeps the blank inside "A B" as well.
  BoundedText<255> t("\t \x01 A B\xff \x1f\t");
  TrimLeft(t);
  EXPECT_EQ(t.Str(), "A B\xff \x1f\t");
  TrimRight(t);
  EXPECT_EQ(t.Str(), "A B\xff");
}

TEST(BoundedText, AssignmentKeepsTheFirstNBytesAndJoinKeeps255) {
  BoundedText<4> ext = "abcdef";
  EXPECT_EQ(ext.Str(), "abcd");
  BoundedText<12> name = BoundedText<79>("ABCDEFGHI.DAT");
  EXPECT_EQ(name.Str(), "ABCDEFGHI.DA");
  EXPECT_EQ(Join({std::string(200, 'a'), std::string(100, 'b')}).Length(), 255u);
  EXPECT_TRUE(BoundedText<5>("AB") < BoundedText<5>("ABC"));
  EXPECT_TRUE(BoundedText<5>("\x80") < std::string_view("\x90"));
  EXPECT_FALSE(BoundedText<5>("B") < std::string_view("A"));
}

}  // namespace
