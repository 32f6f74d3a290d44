#include "formats/access_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/prompts.h"
#include "console/screen_driver.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

// Six blanks, the bracket and the M fill columns 1 to 8, so conference k stands in column k + 8: 1
// in column 9, 10 in column 18 and 39 in column 47. The eight characters of "Enter = " and of
// "------> " keep marks and entry in line with it.
constexpr const char* kRulerTens = "      (M---------1---------2---------3---------)";
constexpr const char* kRulerUnits = "      (M123456789012345678901234567890123456789)";

struct AccessFixture : Fixture {
  AccessFixture() { InitScreenDriver(ctx); }
  // The six replies: three limits, the conference entry, days, expired level.
  void Answer(const std::vector<std::string>& replies) {
    // One line is needed for each question, in the order they are asked. The fourth is a row of X
    // marks and not a list of numbers.
    for (const std::string& r : replies) console.AddInputLine(r);
  }
};

// The order has to match ValuesOf and the lists in the tests. With six strings in a row, two that
// are swapped would still compile and give wrong comparisons.
struct Values {
  std::string security, time, bytes, conferences, days, expired;
};

Values ValuesOf(const AccessAdjustment& a) {
  return {a.SecurityLevel.Str(),  a.DailyTimeLimit.Str(),  a.DailyByteLimit.Str(),
          a.ConferenceList.Str(), a.DaysUntilExpiry.Str(), a.ExpiredSecurityLevel.Str()};
}

void ExpectValues(const AccessAdjustment& a, const Values& want, const std::string& name) {
  const Values got = ValuesOf(a);
  // The fields are compared one by one, so a failure tells which value is wrong and in which row.
  EXPECT_EQ(got.security, want.security) << name;
  EXPECT_EQ(got.time, want.time) << name;
  EXPECT_EQ(got.bytes, want.bytes) << name;
  EXPECT_EQ(got.conferences, want.conferences) << name;
  EXPECT_EQ(got.days, want.days) << name;
  EXPECT_EQ(got.expired, want.expired) << name;
}

TEST(EditAccessAdjustment, AsksTheSixValuesOnACleanScreen) {
  AccessFixture f;
  // This text would stay on the first row if the screen were not cleared, and the empty first row
  // expected below rules that out.
  ShowLine(f.ctx, "old screen");
  // Conferences 1 and 5 must be marked in columns 9 and 13, which gives "Enter = X   X" with three
  // blanks between.
  f.ctx.state.WorkingAccess.ConferenceList = "0105";
  f.Answer({"", "", "", "", "", ""});
  EditAccessAdjustment(f.ctx);
  const std::vector<std::string> screen = {
      "",
      "   Security level [ Enter = ~ ] -->",
      "   Daily time limit [ Enter = ~ ] -->",
      "   Daily d/l byte limit [ Enter = ~ ] -->",
      "   Additional conferences?",
      kRulerTens,
      kRulerUnits,
      "Enter = X   X",
      "------>",
      "   Days 'til registration expires [ Enter = ~ ] -->",
      "   Expired security level [ Enter = ~ ] -->",
      "",
  };
  for (std::size_t i = 0; i < screen.size(); ++i) {
    EXPECT_EQ(f.console.Line(static_cast<int>(i) + 1), screen[i]) << "line " << i + 1;
  }
  // The last question is on row 11, and the cursor stays there after its answer. The empty twelfth
  // row is part of the comparison for the same reason.
  EXPECT_EQ(f.console.CursorRow(), 11) << "nothing is written after the last answer";
  ExpectValues(f.ctx.state.WorkingAccess, {"~", "~", "~", "0105", "~", "~"}, "ENTER keeps all");
}

TEST(EditAccessAdjustment, ShowsTheMessageBuffersOnceAndResetsThem) {
  AccessFixture f;
  ProgramState& s = f.ctx.state;
  s.HeadingText = "Please enter the starting values for user upgrade ";
  // This buffer is reset with the others, but its text is not written, so none of the rows checked
  // below holds it.
  s.ErrorText = " not shown";
  s.FileNamePrompt = "";  // an empty buffer shows as an empty line
  f.Answer({"", "", "", "", "", ""});
  EditAccessAdjustment(f.ctx);
  EXPECT_EQ(f.console.Line(1), "Please enter the starting values for user upgrade");
  // One of the two empty rows comes from the empty FileNamePrompt and the other is the one that
  // stands above the questions in any case.
  EXPECT_EQ(f.console.Line(2), "");
  EXPECT_EQ(f.console.Line(3), "");
  EXPECT_EQ(f.console.Line(4), "   Security level [ Enter = ~ ] -->");
  // A single blank means that there is nothing to show and takes no row, unlike an empty string.
  // The second call relies on this and has its first question back on row 2.
  for (const auto* buffer : {&s.HeadingText, &s.ErrorText, &s.FileNamePrompt}) {
    EXPECT_EQ(buffer->Str(), " ");
  }
  f.Answer({"", "", "", "", "", ""});
  EditAccessAdjustment(f.ctx);
  EXPECT_EQ(f.console.Line(1), "") << "a second call shows no heading";
  EXPECT_EQ(f.console.Line(2), "   Security level [ Enter = ~ ] -->");
}

// The values that each row starts from.
const Values kStart = {"10", "30", "500", "01", "7", "5"};

auto TypedRows() {
  struct Row {
    const char* name;
    std::vector<std::string> replies;
    Values want;
  };
  const Values& start = kStart;
  return std::vector<Row>{
      {"ENTER everywhere", {"", "", "", "", "", ""}, start},
      {"~ stays ~", {"~", "~", "~", "", "", ""}, {"~", "~", "~", "01", "7", "5"}},
      {"a blank is stored", {" ", "", "", "", "", ""}, {" ", "30", "500", "01", "7", "5"}},
      {"text values are cut to their widths",
       {"12345", "abcd", "123456", "", "", ""},
       {"123", "abc", "12345", "01", "7", "5"}},
      {"not upper-cased, no digit check",
       {"a1", "x y", "", "", "", ""},
       {"a1", "x y", "500", "01", "7", "5"}},
      {"7 gives 07", {"", "", "", "", "7", "7"}, {"10", "30", "500", "01", "07", "07"}},
      {"007 gives 07", {"", "", "", "", "007", "007"}, {"10", "30", "500", "01", "07", "07"}},
      {"30 and 365", {"", "", "", "", "30", "365"}, {"10", "30", "500", "01", "30", "365"}},
      {"1234 gives 123", {"", "", "", "", "1234", "1234"}, {"10", "30", "500", "01", "123", "123"}},
      {"no digits give 00", {"", "", "", "", "abc", "~"}, {"10", "30", "500", "01", "00", "00"}},
      {"a blank gives 00", {"", "", "", "", " ", " "}, {"10", "30", "500", "01", "00", "00"}},
      {"40000 is cut as its digits are, never wrapped to a negative 0-2",
       {"", "", "", "", "40000", "40000"},
       {"10", "30", "500", "01", "400", "400"}},
      {"digits among other characters",
       {"", "", "", "", "1a2", "-5"},
       {"10", "30", "500", "01", "12", "05"}},
  };
}

using EditAccessTyped = RowTest<decltype(TypedRows())::value_type>;

TEST_P(EditAccessTyped, TakesTextValuesAsTypedAndNumbersByTheirDigits) {
  AccessFixture f;
  AccessAdjustment& a = f.ctx.state.WorkingAccess;
  a.SecurityLevel = kStart.security;
  a.DailyTimeLimit = kStart.time;
  a.DailyByteLimit = kStart.bytes;
  a.ConferenceList = kStart.conferences;
  a.DaysUntilExpiry = kStart.days;
  a.ExpiredSecurityLevel = kStart.expired;
  f.Answer(row.replies);
  EditAccessAdjustment(f.ctx);
  ExpectValues(a, row.want, row.name);
}

INSTANTIATE_TEST_SUITE_P(EditAccessAdjustment, EditAccessTyped, ::testing::ValuesIn(TypedRows()),
                         ByRowName());

TEST(EditAccessAdjustment, ShowsTheCurrentValuesInItsPrompts) {
  AccessFixture f;
  AccessAdjustment& a = f.ctx.state.WorkingAccess;
  // The list is empty here and not ~, and the row of marks is blank in either case.
  a = {"20", "60", "32000", "", "365", "10"};
  f.Answer({"", "", "", "", "", ""});
  EditAccessAdjustment(f.ctx);
  EXPECT_EQ(f.console.Line(2), "   Security level [ Enter = 20 ] -->");
  EXPECT_EQ(f.console.Line(3), "   Daily time limit [ Enter = 60 ] -->");
  EXPECT_EQ(f.console.Line(4), "   Daily d/l byte limit [ Enter = 32000 ] -->");
  EXPECT_EQ(f.console.Line(8), "Enter =");
  EXPECT_EQ(f.console.Line(10), "   Days 'til registration expires [ Enter = 365 ] -->");
  EXPECT_EQ(f.console.Line(11), "   Expired security level [ Enter = 10 ] -->");
}

// The columns of row `row` that hold an "X".
std::vector<int> MarkedColumns(const VirtualConsole& console, int row) {
  // Only the capital letter counts. The fixed texts of the rows examined hold no capital X, so
  // each column found is a mark, and the columns come from left to right whatever the order of the
  // list.
  std::vector<int> columns;
  for (int c = 1; c <= 80; ++c) {
    if (console.Cell(row, c) == 'X') columns.push_back(c);
  }
  return columns;
}

auto MarksRows() {
  struct Row {
    const char* name;
    std::string list;
    std::vector<int> columns;
  };
  return std::vector<Row>{
      {"~ shows nothing", "~", {}},
      {"an empty list shows nothing", "", {}},
      {"01, 05 and 10", "010510", {9, 13, 18}},
      {"01 and 40: 40 ends the marking", "0140", {9}},
      {"a ~ piece ends the marking", "02~~03", {10}},
      {"all 39",
       [] {
         std::string all;
         for (int k = 1; k <= 39; ++k) all += (k < 10 ? "0" : "") + std::to_string(k);
         return all;
       }(),
       [] {
         std::vector<int> all;
         for (int k = 1; k <= 39; ++k) all.push_back(k + 8);
         return all;
       }()},
      {"conference 0 is marked on the blank of \"Enter = \"", "0001", {8, 9}},
      {"an odd last piece of one character", "012", {9, 10}},
      {"unsorted lists are shown as they stand", "3901", {9, 47}},
  };
}

using ConferenceMarks = RowTest<decltype(MarksRows())::value_type>;

TEST_P(ConferenceMarks, MarksTheListedConferencesUnderTheirRulerColumns) {
  AccessFixture f;
  f.ctx.state.ConferenceWorkList = row.list;
  f.console.AddInputLine("");
  EditConferenceList(f.ctx);
  EXPECT_EQ(f.console.Line(1), kRulerTens) << row.name;
  EXPECT_EQ(f.console.Line(2), kRulerUnits) << row.name;
  EXPECT_EQ(f.console.Line(3).substr(0, 7), "Enter =") << row.name;
  EXPECT_EQ(MarkedColumns(f.console, 3), row.columns) << row.name;
  EXPECT_EQ(f.console.Line(4), "------>") << row.name;
  EXPECT_EQ(f.console.CursorColumn(), 9) << row.name << ": entry under column 9";
  EXPECT_EQ(f.ctx.state.ConferenceWorkList.Str(), row.list) << row.name << ": ENTER keeps";
}

INSTANTIATE_TEST_SUITE_P(EditConferenceList, ConferenceMarks, ::testing::ValuesIn(MarksRows()),
                         ByRowName());

auto EntryRows() {
  struct Row {
    const char* name;
    std::string entry;
    std::string list;
  };
  std::string all;
  for (int k = 1; k <= 39; ++k) all += (k < 10 ? "0" : "") + std::to_string(k);
  return std::vector<Row>{
      {"ENTER keeps the list", "", "0520"},
      {"X, blank, X", "X X", "0103"},
      {"a lower-case x", "x", "01"},
      {"a single blank empties the list", " ", ""},
      {"an entry without X empties the list", "abc-123", ""},
      {"marks further on", "         X         X", "1020"},
      {"39 marks give every conference", std::string(39, 'X'), all},
      {"characters after the 39th are ignored", std::string(45, 'X'), all},
      {"other characters mark nothing", "XYXZ", "0103"},
  };
}

using ConferenceEntry = RowTest<decltype(EntryRows())::value_type>;

TEST_P(ConferenceEntry, RebuildsTheListFromTheMarksOfTheEntry) {
  AccessFixture f;
  f.ctx.state.ConferenceWorkList = "0520";
  f.console.AddInputLine(row.entry);
  EditConferenceList(f.ctx);
  EXPECT_EQ(f.ctx.state.ConferenceWorkList.Str(), row.list) << row.name;
  EXPECT_LE(f.ctx.state.ConferenceEntry.Length(), 39u) << row.name;
}

INSTANTIATE_TEST_SUITE_P(EditConferenceList, ConferenceEntry, ::testing::ValuesIn(EntryRows()),
                         ByRowName());

TEST(EditAccessAdjustment, CarriesTheConferenceListThroughItsEditor) {
  AccessFixture f;
  f.ctx.state.WorkingAccess.ConferenceList = "~";
  // Three empty replies pass over the limits, and the X in the third place of the fourth one
  // stands for conference 3.
  f.Answer({"", "", "", "  X", "", ""});
  EditAccessAdjustment(f.ctx);
  EXPECT_EQ(f.ctx.state.WorkingAccess.ConferenceList.Str(), "03");
  // The work list still holds the result after it has been copied back, so a later call of
  // EditConferenceList would start from it.
  EXPECT_EQ(f.ctx.state.ConferenceWorkList.Str(), "03");
}

TEST(EditConferenceList, TypedAtTheConsoleTheMarksStandUnderTheRuler) {
  AccessFixture f;
  f.ctx.state.ConferenceWorkList = "02";
  // The entry starts in column 9 with a blank, so the X falls in column 10 for conference 2 and
  // the x in column 13 for conference 5.
  f.console.TypeLine(" X  x");
  EditConferenceList(f.ctx);
  EXPECT_EQ(f.console.Line(3), "Enter =  X");
  EXPECT_EQ(f.console.Line(4), "------>  X  x");
  EXPECT_EQ(MarkedColumns(f.console, 4), std::vector<int>{10});
  // The small letter stays as typed on the screen, where MarkedColumns passes over it, but it
  // counts as a mark and gives the 05 in the list.
  EXPECT_EQ(f.console.Cell(4, 13), 'x');
  EXPECT_EQ(f.ctx.state.ConferenceWorkList.Str(), "0205");
}

}  // namespace
