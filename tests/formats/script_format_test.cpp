#include "formats/script_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/text_file.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

using Fields = std::array<std::string, 13>;

// What a place reads back as when it is empty or missing; the order is that of the line, and
// kWidths follows it place by place.
const Fields kDefaults = {"01", "68", "N", "NONE", "N", "~", "~", "~", "~", "~", "~", "N", "NONE"};
const std::array<std::size_t, 13> kWidths = {2, 2, 1, 65, 1, 3, 3, 5, 78, 3, 3, 1, 12};
constexpr const char* kDefaultLine = "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;";

Fields FieldsOf(const ProgramState& s) {
  const AnswerCheck& c = s.Check;
  const AccessAdjustment& a = s.WorkingAccess;
  return {c.MinLength.Str(),
          c.MaxLength.Str(),
          c.EditType.Str(),
          c.KeywordOrNumber.Str(),
          c.AdjustFlag.Str(),
          a.SecurityLevel.Str(),
          a.DailyTimeLimit.Str(),
          a.DailyByteLimit.Str(),
          a.ConferenceList.Str(),
          a.DaysUntilExpiry.Str(),
          a.ExpiredSecurityLevel.Str(),
          c.BranchFlag.Str(),
          c.BranchFile.Str()};
}

// The counterpart of FieldsOf: both must list the places in the same order, or a test would
// compare one field with another.
void SetFields(ProgramState& s, const Fields& f) {
  AnswerCheck& c = s.Check;
  AccessAdjustment& a = s.WorkingAccess;
  c.MinLength = f[0];
  c.MaxLength = f[1];
  c.EditType = f[2];
  c.KeywordOrNumber = f[3];
  c.AdjustFlag = f[4];
  a.SecurityLevel = f[5];
  a.DailyTimeLimit = f[6];
  a.DailyByteLimit = f[7];
  a.ConferenceList = f[8];
  a.DaysUntilExpiry = f[9];
  a.ExpiredSecurityLevel = f[10];
  c.BranchFlag = f[11];
  c.BranchFile = f[12];
}

// The fields with a few places changed from their defaults.
Fields With(const std::vector<std::pair<int, std::string>>& changes) {
  Fields f = kDefaults;
  // Places count from 1 as in the line, so {3, "W"} changes f[2], the edit type.
  for (auto& [place, value] : changes) f[static_cast<std::size_t>(place - 1)] = value;
  return f;
}

// The fields stay in the fixture's state, so a test can call ComposeAnswerCheck straight
// afterwards.
Fields Parse(Fixture& f, const std::string& textBehindMarker) {
  f.ctx.state.LineText = textBehindMarker;
  ParseAnswerCheck(f.ctx);
  return FieldsOf(f.ctx.state);
}

std::string Compose(Fixture& f, const Fields& fields) {
  SetFields(f.ctx.state, fields);
  ComposeAnswerCheck(f.ctx);
  return f.ctx.state.LineText.Str();
}

std::string Describe(const std::string& s) {
  std::string out;
  // Going through unsigned char keeps bytes from 128 up positive, so 0xe9 is printed as \xe9 and
  // not sign-extended to more digits.
  for (unsigned char c : s) {
    if (c < 32 || c > 126) {
      char buf[8];
      (void)std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

auto ParseRows() {
  struct Row {
    const char* name;
    std::string text;  // behind the "$"
    Fields fields;
  };
  const std::string keyword70(70, 'K');
  return std::vector<Row>{
      {"\"$\" alone", "", kDefaults},
      {"a new check (a single blank)", " ", kDefaults},
      {"blanks separate", " 05 40 W", With({{1, "05"}, {2, "40"}, {3, "W"}})},
      {"commas separate", "05,40,W", With({{1, "05"}, {2, "40"}, {3, "W"}})},
      {"two semicolons enclose an empty field", "05;;W", With({{1, "05"}, {3, "W"}})},
      {"a semicolon behind a blank makes an empty field", "05 ;40", With({{1, "05"}, {3, "4"}})},
      {"a blank behind a semicolon is skipped", "05; 40", With({{1, "05"}, {2, "40"}})},
      {"a run of blanks is one separator", "05   40", With({{1, "05"}, {2, "40"}})},
      {"tabs and other control characters separate", "05\t40\x01W",
       With({{1, "05"}, {2, "40"}, {3, "W"}})},
      {"a field is cut to its width", "123;", With({{1, "12"}})},
      {"a keyword of 70 keeps 65", "03;20;W;" + keyword70 + ";",
       With({{1, "03"}, {2, "20"}, {3, "W"}, {4, std::string(65, 'K')}})},
      {"a branch file of 20 keeps 12", "01;68;N;NONE;N;~;~;~;~;~;~;Y;ABCDEFGHIJKLMNOPQRST;",
       With({{12, "Y"}, {13, "ABCDEFGHIJKL"}})},
      {"the word check example", "03;20;W;RED;Y;20;60;~;~;~;~;N;NONE;",
       With({{1, "03"}, {2, "20"}, {3, "W"}, {4, "RED"}, {5, "Y"}, {6, "20"}, {7, "60"}})},
      {"a fourteenth field is ignored", "01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;EXTRA;", kDefaults},
      {"lower case stays", "01;68;w;red;y", With({{3, "w"}, {4, "red"}, {5, "y"}})},
      {"a blank access value reads back as ~ in its place", "01;68;N;NONE;N; ;60;~;~;~;~;N;NONE;",
       With({{7, "60"}})},
      {"an empty conference list reads back as ~", "01;68;N;NONE;N;~;~;~;;~;~;Y;B.DAT;",
       With({{12, "Y"}, {13, "B.DAT"}})},
      {"missing fields at the end take their defaults", "10;20;C;500",
       With({{1, "10"}, {2, "20"}, {3, "C"}, {4, "500"}})},
      {"bytes from 128 up are ordinary characters", "\xe9\xe9;\xff",
       With({{1, "\xe9\xe9"}, {2, "\xff"}})},
  };
}

using ParseAnswerCheckRow = RowTest<decltype(ParseRows())::value_type>;

TEST_P(ParseAnswerCheckRow, SplitsTheLineIntoItsThirteenPlaces) {
  Fixture f;
  EXPECT_EQ(Parse(f, row.text), row.fields) << row.name;
}

INSTANTIATE_TEST_SUITE_P(ParseAnswerCheck, ParseAnswerCheckRow, ::testing::ValuesIn(ParseRows()),
                         ByRowName());

auto ComposeRows() {
  struct Row {
    const char* name;
    Fields fields;
    std::string line;
  };
  return std::vector<Row>{
      {"defaults", kDefaults, kDefaultLine},
      {"the word check example",
       With({{1, "03"}, {2, "20"}, {3, "W"}, {4, "RED"}, {5, "Y"}, {6, "20"}, {7, "60"}}),
       "$03;20;W;RED;Y;20;60;~;~;~;~;N;NONE;"},
      {"a single blank stays a single blank", With({{6, " "}}),
       "$01;68;N;NONE;N; ;~;~;~;~;~;N;NONE;"},
      {"an empty value stays empty", With({{9, ""}}), "$01;68;N;NONE;N;~;~;~;;~;~;N;NONE;"},
      {"lower case stays", With({{3, "w"}, {4, "red"}}), "$01;68;w;red;N;~;~;~;~;~;~;N;NONE;"},
      // The mend: a field ends at its first blank, control character, ";" or ",".
      {"a keyword with a blank is cut there", With({{4, "RED HAT"}}),
       "$01;68;N;RED;N;~;~;~;~;~;~;N;NONE;"},
      {"a keyword with a semicolon is cut there", With({{4, "A;B;C"}}),
       "$01;68;N;A;N;~;~;~;~;~;~;N;NONE;"},
      {"a comma cuts too", With({{4, "1,000"}}), "$01;68;N;1;N;~;~;~;~;~;~;N;NONE;"},
      {"a tab cuts too", With({{13, "A\tB.DAT"}}), "$01;68;N;NONE;N;~;~;~;~;~;~;N;A;"},
      {"leading blanks are dropped", With({{6, " 12"}}), "$01;68;N;NONE;N;12;~;~;~;~;~;N;NONE;"},
      {"only blanks are written as typed", With({{6, "   "}}),
       "$01;68;N;NONE;N;   ;~;~;~;~;~;N;NONE;"},
      {"two blanks stay two blanks", With({{8, "  "}}), "$01;68;N;NONE;N;~;~;  ;~;~;~;N;NONE;"},
      {"nothing before the first delimiter gives a single blank", With({{4, ";X"}}),
       "$01;68;N; ;N;~;~;~;~;~;~;N;NONE;"},
  };
}

using ComposeAnswerCheckRow = RowTest<decltype(ComposeRows())::value_type>;

TEST_P(ComposeAnswerCheckRow, WritesEveryFieldFollowedByASemicolon) {
  Fixture f;
  EXPECT_EQ(Compose(f, row.fields), row.line) << row.name;
}

INSTANTIATE_TEST_SUITE_P(ComposeAnswerCheck, ComposeAnswerCheckRow,
                         ::testing::ValuesIn(ComposeRows()), ByRowName());

TEST(ComposeAnswerCheck, AFourteenthFieldIsLostWhenTheLineIsComposedAgain) {
  Fixture f;
  // The thirteen fields have no room for "EXTRA" and "MORE", so composing, which sees only the
  // fields, cannot bring them back.
  Parse(f, "05;40;W;RED;N;~;~;~;~;~;~;N;NONE;EXTRA;MORE");
  ComposeAnswerCheck(f.ctx);
  EXPECT_EQ(f.ctx.state.LineText.Str(), "$05;40;W;RED;N;~;~;~;~;~;~;N;NONE;");
}

TEST(ComposeAnswerCheck, FullWidthFieldsMakeA193CharacterLine) {
  Fixture f;
  Fields full;
  // Each place gets its own letter, "A" to "M", so a character that slipped into a neighbouring
  // field would be noticed.
  for (std::size_t i = 0; i < full.size(); ++i) full[i] = std::string(kWidths[i], 'A' + i);
  const std::string line = Compose(f, full);
  // The widths add up to 179; thirteen semicolons and the "$" make 193.
  EXPECT_EQ(line.size(), 193u);
  EXPECT_EQ(Parse(f, line.substr(1)), full);
}

// A fixed pseudo-random sequence, the same on every machine.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next() {
    // Unsigned arithmetic wraps at 2 to the 32nd, which is the generator's modulus.
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are dropped
    // and 24 remain.
    return state_ >> 8;
  }
  // Gives 0 to n - 1; n must not be zero, since it is the divisor.
  std::size_t Below(std::size_t n) { return Next() % n; }

 private:
  std::uint32_t state_;
};

// Text rich in what the split cares about: separators, control
// characters, "~", high bytes and long runs of field characters.
std::string RandomText(Lcg& rng, std::size_t maxLength) {
  // The zero byte is added on its own because a string built from a literal stops at the first
  // zero. Blank, ";" and "," stand twice so that they come up twice as often.
  static const std::string kAlphabet = std::string("  ;;,,\t\x01\x1f~09AZaz\x80\xff.-") + '\0';
  std::string s;
  const std::size_t length = rng.Below(maxLength + 1);
  while (s.size() < length) {
    // About one step in eight adds a run of one capital letter, 1 to 90 long but never past the
    // chosen length. Single characters alone would rarely fill the 65 and 78 character fields.
    if (rng.Below(8) == 0) {
      s.append(std::min(length - s.size(), rng.Below(90) + 1),
               static_cast<char>('A' + rng.Below(26)));
    } else {
      s.push_back(kAlphabet[rng.Below(kAlphabet.size())]);
    }
  }
  return s;
}

TEST(AnswerCheckLine, ComposingAParsedLineAndParsingItAgainGivesTheSameFields) {
  Lcg rng(20240611u);
  for (int i = 0; i < 3000; ++i) {
    Fixture f;
    const std::string text = RandomText(rng, 255);
    const Fields parsed = Parse(f, text);
    ComposeAnswerCheck(f.ctx);
    const std::string line = f.ctx.state.LineText.Str();
    // The random text itself need not come back, as parsing cuts fields and fills in defaults.
    // What has to hold is that the fields from the first parse survive composing and a second
    // parse.
    ASSERT_EQ(Parse(f, line.substr(1)), parsed) << "line " << i << ": " << Describe(text);
    // Parse has just replaced LineText with the line less its "$", so an equal result here means
    // the line was really built anew.
    ComposeAnswerCheck(f.ctx);
    EXPECT_EQ(f.ctx.state.LineText.Str(), line) << "line " << i << ": " << Describe(text);
  }
}

// What a field reads back as, worked out by hand from the rule: leading
// blanks and control characters skipped, cut at the first blank, control
// character, ";" or ",", and a default for what is left empty.
std::string ReadBackAs(const std::string& value, const std::string& defaultValue) {
  // For example, " 12" starts at index 1 and gives "12", while ";X" stops at once, stays empty and
  // gives the default.
  std::size_t start = 0;
  while (start < value.size() && static_cast<unsigned char>(value[start]) <= 32) ++start;
  std::string field;
  for (std::size_t i = start; i < value.size(); ++i) {
    // As a signed char, a byte from 128 up would be negative, pass the test for 32 or less and end
    // the field.
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c <= 32 || c == ';' || c == ',') break;
    field.push_back(value[i]);
  }
  return field.empty() ? defaultValue : field;
}

TEST(AnswerCheckLine, ALineComposedFromAnyValuesSplitsBackIntoItsPlaces) {
  Lcg rng(77u);
  for (int i = 0; i < 3000; ++i) {
    Fixture f;
    Fields values;
    for (std::size_t p = 0; p < values.size(); ++p) {
      // Values are no longer than their field, so width never cuts them and ReadBackAs can do
      // without it.
      values[p] = RandomText(rng, kWidths[p]);
      if (rng.Below(10) == 0) values[p] = " ";
    }
    const std::string line = Compose(f, values);
    ASSERT_LE(line.size(), 193u) << "values " << i;
    // Exactly one semicolon per place shows that none came in from a value; one more would shift
    // the fields behind it.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 13) << "values " << i;
    const Fields back = Parse(f, line.substr(1));
    for (std::size_t p = 0; p < values.size(); ++p) {
      EXPECT_EQ(back[p], ReadBackAs(values[p], kDefaults[p]))
          << "values " << i << " place " << p + 1 << ": " << Describe(values[p]);
    }
  }
}

auto ComposedRows() {
  struct Row {
    const char* value;
    const char* written;
  };
  return std::vector<Row>{
      {"", ""},       {" ", " "},   {"  ", "  "},   {"   ", "   "}, {"\t", " "},
      {";", " "},     {",A", " "},  {"RED", "RED"}, {" 12", "12"},  {"A B", "A"},
      {"\x01X", "X"}, {"A;B", "A"}, {"0-2", "0-2"}, {"~", "~"},
  };
}

using ComposedFieldRow = RowTest<decltype(ComposedRows())::value_type>;

TEST_P(ComposedFieldRow, WritesWhatTheSplitReadsBack) {
  EXPECT_EQ(ComposedField(row.value), row.written) << Describe(row.value);
}

INSTANTIATE_TEST_SUITE_P(ComposedField, ComposedFieldRow, ::testing::ValuesIn(ComposedRows()),
                         SpeltBy<&ComposedFieldRow::ParamType::value>());

TEST(ResetScriptItems, SetsTheItemTextsToNoneAndEveryFieldToItsDefault) {
  Fixture f;
  ProgramState& s = f.ctx.state;
  s.ScriptQuestionText = "q";
  s.ScriptCommentText = "c";
  s.BulletinText = "b";
  s.BulletinQuestionText = "bq";
  s.BulletinCommentText = "bc";
  // Each value differs from the default of its place, so a field left out of the reset would be
  // noticed.
  SetFields(s, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"});
  ResetScriptItems(f.ctx);
  for (const auto* text : {&s.ScriptQuestionText, &s.ScriptCommentText, &s.BulletinText,
                           &s.BulletinQuestionText, &s.BulletinCommentText}) {
    EXPECT_EQ(text->Str(), "NONE");
  }
  EXPECT_EQ(FieldsOf(s), kDefaults);
  ComposeAnswerCheck(f.ctx);
  EXPECT_EQ(s.LineText.Str(), kDefaultLine);
}

// The configuration test has a different type of the same name; both sit in unnamed namespaces, so
// they do not clash.
struct ReadCase {
  std::string marker;
  std::string text;
};

std::vector<ReadCase> ReadAll(Fixture& f, const std::string& bytes, int reads) {
  TempFolder folder;
  folder.Write("S.DAT", bytes);
  EXPECT_EQ(OpenTextForReading(f.ctx, f.ctx.state.InputFile, "S.DAT"), dos::kOk);
  std::vector<ReadCase> got;
  for (int i = 0; i < reads; ++i) {
    f.ctx.state.Answer = "x";
    ReadScriptLine(f.ctx);
    EXPECT_EQ(f.ctx.state.Answer.Str(), " ") << "read " << i;
    got.push_back({f.ctx.state.Marker.Str(), f.ctx.state.LineText.Str()});
  }
  static_cast<void>(CloseText(f.ctx, f.ctx.state.InputFile));
  return got;
}

auto ReadRows() {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<ReadCase> lines;
  };
  return std::vector<Row>{
      {"CR LF lines, then the end gives empty lines",
       "%Bull\r\n#Q?\r\n",
       {{"%", "Bull"}, {"#", "Q?"}, {"", ""}, {"", ""}}},
      {"a line of 300 is read as 255; the next read is on the next line",
       "#" + std::string(299, 'a') + "\r\n@next\r\n",
       {{"#", std::string(254, 'a')}, {"@", "next"}}},
      {"an empty third line",
       "%one\r\n&two\r\n\r\n#four\r\n",
       {{"%", "one"}, {"&", "two"}, {"", ""}, {"#", "four"}}},
      {"a marker alone", "#\r\n$\r\n", {{"#", ""}, {"$", ""}}},
      {"a CR alone ends a line", "%a\r*b\r", {{"%", "a"}, {"*", "b"}, {"", ""}}},
      {"a LF alone is an ordinary character", "#a\nb\r\n@c\r\n", {{"#", "a\nb"}, {"@", "c"}}},
      {"Ctrl-Z ends the file", "%a\r\n\x1a#b\r\n", {{"%", "a"}, {"", ""}, {"", ""}}},
      {"no line end at the end", "$05;40", {{"$", "05;40"}, {"", ""}}},
  };
}

using ReadScriptLineRow = RowTest<decltype(ReadRows())::value_type>;

TEST_P(ReadScriptLineRow, SplitsEachLineIntoMarkerAndText) {
  Fixture f;
  const auto got = ReadAll(f, row.bytes, static_cast<int>(row.lines.size()));
  for (std::size_t i = 0; i < row.lines.size(); ++i) {
    EXPECT_EQ(got[i].marker, row.lines[i].marker) << row.name << " read " << i;
    EXPECT_EQ(got[i].text, row.lines[i].text) << row.name << " read " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(ReadScriptLine, ReadScriptLineRow, ::testing::ValuesIn(ReadRows()),
                         ByRowName());

TEST(WriteScriptLine, WritesTheLineWithCrLfAndLeavesBlanks) {
  TempFolder folder;
  Fixture f;
  ProgramState& s = f.ctx.state;
  ASSERT_EQ(CreateTextForWriting(f.ctx, s.OutputFile, "NEW.DAT"), dos::kOk);
  for (const char* line : {"%BULLETIN", "#", kDefaultLine}) {
    s.LineText = line;
    s.Answer = "typed";
    WriteScriptLine(f.ctx);
    EXPECT_EQ(s.LineText.Str(), " ") << line;
    EXPECT_EQ(s.Answer.Str(), " ") << line;
  }
  static_cast<void>(CloseText(f.ctx, s.OutputFile));
  EXPECT_EQ(folder.Read("NEW.DAT"), std::string("%BULLETIN\r\n#\r\n") + kDefaultLine + "\r\n");
}

TEST(WriteScriptLine, AFailedWriteEndsTheProgram) {
  Fixture f;
  f.ctx.state.LineText = "#Q";
  // A try block instead of EXPECT_THROW gives access to the exit status.
  try {
    WriteScriptLine(f.ctx);  // the output file is not open
    FAIL() << "expected the program to end";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 103);
  }
}

TEST(ScriptFile, AParsedAndComposedLineIsWrittenAndReadBackUnchanged) {
  TempFolder folder;
  Fixture f;
  ProgramState& s = f.ctx.state;
  ASSERT_EQ(CreateTextForWriting(f.ctx, s.OutputFile, "A.DAT"), dos::kOk);
  s.LineText = "03 20 w RED Y 20 60";
  ParseAnswerCheck(f.ctx);
  ComposeAnswerCheck(f.ctx);
  WriteScriptLine(f.ctx);
  static_cast<void>(CloseText(f.ctx, s.OutputFile));
  const auto got = ReadAll(f, folder.Read("A.DAT"), 1);
  EXPECT_EQ(got[0].marker, "$");
  EXPECT_EQ(got[0].text, "03;20;w;RED;Y;20;60;~;~;~;~;N;NONE;");
}

}  // namespace
