/*
 * Checks how raw bytes become text that a terminal can show, how the character set is picked, and
 * how findings are printed in compiler form. Visible reads its bytes as characters of a code page
 * and gives each one a UTF-8 or ASCII form. VisibleName treats a file name differently: it keeps
 * valid UTF-8 where the charset allows it and otherwise writes the bytes as hex escapes. The last
 * two tests cover the rule table and the lines built from it, whose values show control bytes in
 * the same caret form.
 */
#include "check/visible_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "check/check_rules.h"

namespace {

std::string EveryByte() {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

TEST(VisibleText, NoControlByteEverGoesOut) {
  for (Charset charset : {Charset::Ascii, Charset::Utf8}) {
    const std::string shown = Visible(EveryByte(), charset);
    // Reading as unsigned char matters: where char is signed, the UTF-8 bytes from 128 up would
    // compare below 32.
    for (unsigned char c : shown) {
      EXPECT_FALSE(c < 32 || c == 127) << "byte " << int(c) << " in " << int(charset);
    }
  }
  const std::string ascii = Visible(EveryByte(), Charset::Ascii);
  for (unsigned char c : ascii) EXPECT_LT(c, 128) << "an ASCII stand-in is ASCII";
}

TEST(VisibleText, EachKindOfByte) {
  struct Row {
    const char* name;
    std::string bytes;
    Charset charset;
    std::string shown;
  };
  // A control byte is shown as a caret and the byte plus 64: tab is 9 and gives 73, I; escape is
  // 27 and gives 91, [. The NUL row passes a length of 2, since a C string would end at its first
  // byte.
  const Row rows[] = {
      {"plain text", "Hello, world ~", Charset::Ascii, "Hello, world ~"},
      {"tab, escape, LF", "a\tb\x1b[2J\n", Charset::Ascii, "a^Ib^[[2J^J"},
      {"NUL and DEL", std::string("\0\x7f", 2), Charset::Utf8, "^@^?"},
      {"letters of the code page", "K\x94ln \x81\xe1", Charset::Utf8,
       "K\xc3\xb6ln \xc3\xbc\xc3\x9f"},
      {"their stand-ins", "K\x94ln \x81\xe1", Charset::Ascii, "Koln us"},
      {"box drawing", "\xc9\xcd\xbb\xba\xc8\xbc", Charset::Utf8,
       "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x95\x91\xe2\x95\x9a\xe2\x95\x9d"},
      {"box drawing in ASCII", "\xc9\xcd\xbb\xba\xc8\xbc\xdb", Charset::Ascii, "+-+|++#"},
  };
  for (const Row& row : rows) EXPECT_EQ(Visible(row.bytes, row.charset), row.shown) << row.name;
  struct NameRow {
    const char* name;
    std::string bytes;
    Charset charset;
    std::string shown;
  };
  // Two literals are split after \x9b because a hex escape swallows every hex digit that follows,
  // and both 2 and b are hex digits.
  const NameRow names[] = {
      {"a UTF-8 name in a UTF-8 locale", "dir/na\xc3\xafve\x01.DAT", Charset::Utf8,
       "dir/na\xc3\xafve^A.DAT"},
      {"the same elsewhere", "na\xc3\xafve.DAT", Charset::Ascii, "na\\xC3\\xAFve.DAT"},
      {"a C1 control in UTF-8",
       "a\xc2\x9b"
       "2J.DAT",
       Charset::Utf8, "a\\xC2\\x9B2J.DAT"},
      {"a lone byte",
       "a\x9b"
       "b",
       Charset::Utf8, "a\\x9Bb"},
      {"a cut sequence at the end", "a\xe2\x95", Charset::Utf8, "a\\xE2\\x95"},
  };
  for (const NameRow& row : names) {
    EXPECT_EQ(VisibleName(row.bytes, row.charset), row.shown) << row.name;
  }
}

// The environment's locale decides, and the program's own locale stays.
TEST(VisibleText, TheLocaleDecidesTheCharacterSet) {
  const char* saved = std::getenv("LC_ALL");
  // Copied before setenv, which may invalidate the pointer from getenv. An empty optional means
  // the variable was unset and has to be unset again.
  const std::optional<std::string> previous =
      saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(CharsetOfLocale(), Charset::Ascii);
  setenv("LC_ALL", "C.UTF-8", 1);
  // The system may lack C.UTF-8, so Utf8 is expected only if this call succeeds. It switches the
  // program's own locale, hence the restore before CharsetOfLocale is asked.
  const bool utf8Locale = std::setlocale(LC_CTYPE, "") != nullptr;
  ASSERT_NE(std::setlocale(LC_CTYPE, before.c_str()), nullptr);
  if (utf8Locale) {
    EXPECT_EQ(CharsetOfLocale(), Charset::Utf8);
  }
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
  if (previous) {
    setenv("LC_ALL", previous->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(CheckRules, EachRuleIsOneRowWithAnIdOfItsOwn) {
  std::set<std::string> ids;
  std::size_t index = 0;
  for (const RuleRow& row : AllRules()) {
    EXPECT_EQ(static_cast<std::size_t>(row.rule), index) << row.id << ": rows in the enum's order";
    EXPECT_TRUE(ids.insert(std::string(row.id)).second) << row.id;
    EXPECT_FALSE(row.message.empty()) << row.id;
    ++index;
  }
  // The loop alone would pass a table that lacks its last rows; this pins the end of the table to
  // NothingToCheck.
  EXPECT_EQ(&RowOf(Rule::NothingToCheck), &AllRules().back());
}

TEST(CheckRules, TheCompilerForm) {
  const Finding atLine{Rule::LongLine, 12, 12, {"300"}};
  EXPECT_EQ(CompilerLine("sub/A.DAT", atLine, Charset::Ascii),
            "sub/A.DAT:12: error: line of 300 characters: the reader keeps the first 255 and "
            "skips the rest [long-line]");
  const Finding whole{Rule::EmptyScript, 0, 0, {}};
  EXPECT_EQ(CompilerLine("A.DAT", whole, Charset::Ascii),
            "A.DAT:1: note: the script holds no item [empty-script]");
  const Finding value{Rule::FlagNotYesNo, 3, 3, {"branch flag", "\x1b"}};
  EXPECT_EQ(CompilerLine("A.DAT", value, Charset::Ascii),
            "A.DAT:3: error: branch flag '^[' is neither Y nor N [flag]");
}

}  // namespace
