#include "text/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/row_names.h"

namespace {

// A UTF-8 decoder of the test's own, to check the encoded glyphs.
char32_t DecodeUtf8(std::string_view s) {
  // Expects one to three well-formed bytes, enough for characters below U+10000. E2 98 BA gives
  // 0x2000 | 0x600 | 0x3A = 0x263A; C3 87 gives 0xC0 | 0x07 = 0xC7. The cast to unsigned matters,
  // as a negative char would spoil the masks and shifts.
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
  return (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
}

struct Spot {
  const char* name;
  std::uint8_t code;
  char32_t glyph;
  // Ends at its NUL, so the row for byte 0 can only hold the blank it is shown as, not a zero
  // byte.
  const char* utf8;
};

// The rows favour bytes that a terminal would obey if sent raw (7, 10, 13, 27) and the edges of
// the ranges: 0, 31, 32, 127, 128 and 255.
const Spot kSpots[] = {
    {"0 is a blank", 0x00, 0x0020, " "},
    {"1 smiling face", 0x01, 0x263A, "\xE2\x98\xBA"},
    {"7 bullet, not the bell", 0x07, 0x2022, "\xE2\x80\xA2"},
    {"10 not a line feed", 0x0A, 0x25D9, "\xE2\x97\x99"},
    {"13 not a return", 0x0D, 0x266A, "\xE2\x99\xAA"},
    {"27 not an escape", 0x1B, 0x2190, "\xE2\x86\x90"},
    {"31 down triangle", 0x1F, 0x25BC, "\xE2\x96\xBC"},
    {"32 blank", 0x20, 0x0020, " "},
    {"65 A", 0x41, 0x0041, "A"},
    {"127 house", 0x7F, 0x2302, "\xE2\x8C\x82"},
    {"128 C cedilla", 0x80, 0x00C7, "\xC3\x87"},
    {"176 light shade", 0xB0, 0x2591, "\xE2\x96\x91"},
    {"205 double horizontal", 0xCD, 0x2550, "\xE2\x95\x90"},
    {"225 sharp s", 0xE1, 0x00DF, "\xC3\x9F"},
    {"255 no-break space", 0xFF, 0x00A0, "\xC2\xA0"},
};

using Cp437Spot = RowTest<Spot>;

TEST_P(Cp437Spot, HasItsGlyphAndItsUtf8) {
  EXPECT_EQ(Cp437ToUnicode(row.code), row.glyph) << row.name;
  EXPECT_EQ(Cp437Utf8(row.code), std::string(row.utf8)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(SpotChecks, Cp437Spot, ::testing::ValuesIn(kSpots), ByRowName());

TEST(Cp437, PicturesOfTheControlCodes) {
  const std::array<char32_t, 31> pictures = {
      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
      0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
      0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  for (int code = 1; code < 32; ++code) {
    // The list starts at code 1, so code 7 is compared with pictures[6], the bullet 0x2022.
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(code)), pictures[code - 1]) << code;
  }
}

TEST(Cp437, NoGlyphIsAControlCode) {
  for (int code = 0; code < 256; ++code) {
    std::string_view utf8 = Cp437Utf8(static_cast<std::uint8_t>(code));
    char32_t c = DecodeUtf8(utf8);
    // Ties the two forward tables together: the UTF-8 text must decode to the same character that
    // Cp437ToUnicode gives.
    EXPECT_EQ(c, Cp437ToUnicode(static_cast<std::uint8_t>(code))) << code;
    // Shuts out 0x00 to 0x1F, DEL and the C1 controls 0x80 to 0x9F. The no-break space of byte
    // 255, 0xA0, is the first character allowed again.
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << code;
  }
}

TEST(Cp437, EveryByteButZeroHasAGlyphOfItsOwn) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    // insert gives false in second for a character already seen, which names the later byte of a
    // pair. Zero is left out because it shares the blank with 32.
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<std::uint8_t>(code))).second) << code;
  }
}

TEST(Cp437, EveryByteComesBackThroughTheReverseMap) {
  for (int code = 1; code < 256; ++code) {
    std::optional<std::uint8_t> back =
        UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    // ASSERT and not EXPECT: the next line reads through the optional, which must hold a value.
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code) << code;
  }
  // 0 shows as a blank, and a typed blank is 32.
  EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(0)), std::optional<std::uint8_t>(0x20));
}

auto ReverseRows() {
  struct Row {
    const char* name;
    char32_t character;
    std::optional<std::uint8_t> code;
  };
  return std::vector<Row>{
      {"Greek beta as sharp s", 0x03B2, 0xE1}, {"Greek mu as micro sign", 0x03BC, 0xE6},
      {"ohm sign as omega", 0x2126, 0xEA},     {"euro sign", 0x20AC, std::nullopt},
      {"C1 control", 0x0085, std::nullopt},    {"NUL", 0x0000, std::nullopt},
      {"DEL", 0x007F, std::nullopt},           {"emoji", 0x1F600, std::nullopt},
  };
}

using Cp437ReverseMap = RowTest<decltype(ReverseRows())::value_type>;

TEST_P(Cp437ReverseMap, GivesTheAliasOrNothing) {
  EXPECT_EQ(UnicodeToCp437(row.character), row.code) << row.name;
}

INSTANTIATE_TEST_SUITE_P(AliasesAndGaps, Cp437ReverseMap, ::testing::ValuesIn(ReverseRows()),
                         ByRowName());

// iconv_open gives (iconv_t)-1 when it has no such converter.
bool Opened(iconv_t cd) { return reinterpret_cast<std::intptr_t>(cd) != -1; }

// The upper half as the C library's converter has it.
TEST(Cp437, UpperHalfMatchesTheLibraryConverter) {
  // With the byte order named, iconv writes no byte order mark, so the four bytes that land in
  // `out` are the character alone.
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (!Opened(cd)) GTEST_SKIP() << "no IBM437 converter here";
  for (int code = 128; code < 256; ++code) {
    char in = static_cast<char>(code);
    char32_t out = 0;
    // iconv moves the pointers and lowers the counts as it converts, so all four are set afresh
    // for each byte.
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1)) << code;
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(code)), out) << code;
  }
  iconv_close(cd);
}

// --- the nearest ASCII characters ---

TEST(Cp437Ascii, EveryGlyphHasAPrintableAsciiCharacterAndAsciiIsItself) {
  for (int code = 0; code < 256; ++code) {
    char c = Cp437Ascii(static_cast<std::uint8_t>(code));
    // Both bounds together also catch bytes from 0x80 up: they are negative where char is signed,
    // and above 0x7F where it is not.
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(c, static_cast<char>(code)) << code;
    }
  }
}

// Bytes 0xB3 to 0xDA are the box-drawing run. Single and double straight lines keep their
// direction, while corners, tees and crossings become '+': 0xCD is 0x2550 and gives '-', 0xBA is
// 0x2551 and gives '|', 0xC9 is 0x2554 and gives '+'.
TEST(Cp437Ascii, BoxesAreDrawnWithPlusMinusAndBar) {
  for (int code = 0xB3; code <= 0xDA; ++code) {
    char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    bool horizontal = glyph == 0x2500 || glyph == 0x2550;
    bool vertical = glyph == 0x2502 || glyph == 0x2551;
    char want = horizontal ? '-' : vertical ? '|' : '+';
    EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(code)), want) << code;
  }
}

auto AsciiSpots() {
  struct Spot {
    const char* name;
    std::uint8_t code;
    char ascii;
  };
  return std::vector<Spot>{
      {"0 blank", 0x00, ' '},        {"smiling face", 0x01, 'o'}, {"bullet", 0x07, '*'},
      {"right triangle", 0x10, '>'}, {"up arrow", 0x18, '^'},     {"house", 0x7F, '^'},
      {"C cedilla", 0x80, 'C'},      {"e acute", 0x82, 'e'},      {"A ring", 0x8F, 'A'},
      {"n tilde", 0xA4, 'n'},        {"light shade", 0xB0, '#'},  {"full block", 0xDB, '#'},
      {"sharp s", 0xE1, 's'},        {"plus-minus", 0xF1, '+'},   {"degree", 0xF8, 'o'},
      {"no-break space", 0xFF, ' '},
  };
}

using Cp437AsciiSpot = RowTest<decltype(AsciiSpots())::value_type>;

TEST_P(Cp437AsciiSpot, HasItsNearestAsciiCharacter) {
  EXPECT_EQ(Cp437Ascii(row.code), row.ascii) << row.name;
}

INSTANTIATE_TEST_SUITE_P(SpotChecks, Cp437AsciiSpot, ::testing::ValuesIn(AsciiSpots()),
                         ByRowName());

// Where the C library transliterates a glyph to ASCII, ours is the first
// character it gives (a ligature by its first letter); it knows no boxes,
// shades or Greek, which it gives as "?".
TEST(Cp437Ascii, AgreesWithTheLibrarysTransliteration) {
  // The C library's transliteration depends on LC_CTYPE, so the locale is set before the converter
  // is opened.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
  if (!Opened(cd)) GTEST_SKIP() << "no transliteration here";
  for (int code = 0x80; code < 0x100; ++code) {
    std::string in(Cp437Utf8(static_cast<std::uint8_t>(code)));
    char out[16] = {};
    char* inp = in.data();
    char* outp = out;
    std::size_t inLeft = in.size();
    // One byte is held back, so the zero-filled buffer still ends in NUL when it is read as a
    // string.
    std::size_t outLeft = sizeof out - 1;
    // A call with null buffers puts the converter back in its starting state, so that a glyph it
    // could not convert does not affect the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    bool done = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
    std::string t(out);
    // Accepts a text made of letters alone: for "ae" the expected character is 'a'. A longer text
    // with a digit or sign in it, such as "1/2", passes neither this test nor the next and is not
    // compared.
    bool letters = !t.empty() && std::isalpha(static_cast<unsigned char>(t[0])) &&
                   std::all_of(t.begin(), t.end(), [](char c) { return std::isalpha(c); });
    bool oneSign = t.size() == 1 && t != "?";
    // Ours go by the sign's shape where it spells a name or an operator:
    // the currency signs (GBP, JPY, Pts) and the not sign (!).
    bool byShape = (code >= 0x9C && code <= 0x9E) || code == 0xAA;
    if (done && (oneSign || letters) && !byShape) {
      EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(code)), t[0]) << code << " as " << t;
    }
  }
  iconv_close(cd);
  // "C" is the locale a program starts in; setting it again keeps this test's choice from reaching
  // later ones.
  EXPECT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
}

TEST(GlyphBytes, EachCharacterSetSendsNoControlCodeAndItsOwnBytes) {
  for (int code = 0; code < 256; ++code) {
    const auto b = static_cast<std::uint8_t>(code);
    bool control = code < 0x20 || code == 0x7F;
    EXPECT_EQ(GlyphBytes(Charset::Utf8, b), Cp437Utf8(b)) << code;
    EXPECT_EQ(GlyphBytes(Charset::Ascii, b), std::string(1, Cp437Ascii(b))) << code;
    EXPECT_EQ(GlyphBytes(Charset::Cp437, b),
              std::string(1, control ? Cp437Ascii(b) : static_cast<char>(code)))
        << code;
  }
}

}  // namespace
