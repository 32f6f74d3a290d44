/*
 * Turns code page bytes into what a terminal is sent, and typed characters back into bytes.
 * Cp437ToUnicode is the base of both ways: the UTF-8 table is built from it and UnicodeToCp437
 * searches it, so a glyph added there serves both. GlyphBytes picks the form for one character
 * set, and GlyphsOf keeps its answers for loops over many cells. The views handed out point into
 * static tables and stay valid after the call. The character set itself comes from
 * BRINDSET_CHARSET or, failing that, from the locale.
 */
#include "text/cp437.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstddef>
#include <cstdlib>

#include "text/text_utils.h"

namespace {

// 1 to 31 are the PC's pictures of the control codes, 127 is the house;
// 128 to 255 are as the C library's IBM437 converter has them.
constexpr std::array<char16_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
// Stands apart because 127 lies between the two tables, at the end of the range that maps to
// itself.
constexpr char16_t kHouse = 0x2302;
constexpr std::array<char16_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Characters that terminals and keyboards give for a glyph beside the one
// in the table: the Greek letters that the code page's sharp s, micro sign
// and ohm stand for.
struct Alias {
  char32_t character;
  std::uint8_t code;
};
// Tried only when no glyph matches. A typed 0x03B2 becomes byte 0xE1, which is then shown as
// 0x00DF, so an alias does not come back as it was typed.
constexpr std::array<Alias, 3> kAliases = {{{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}}};

// The nearest ASCII character of each glyph, 16 to a line from 0x00.
constexpr char kAsciiGlyphs[] =
    " oov****#o#oodd*"   // 00 faces, suits, bullets, notes, sun
    "><|!PS-|^v><L-^v"   // 10 triangles, arrows, pilcrow, section sign
    " !\"#$%&'()*+,-./"  // 20
    "0123456789:;<=>?"   // 30
    "@ABCDEFGHIJKLMNO"   // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"   // 60
    "pqrstuvwxyz{|}~^"   // 70 ... and the house
    "CueaaaaceeeiiiAA"   // 80 accented letters
    "EaAooouuyOUcLYPf"   // 90 ... and the currency signs
    "aiounNao?--//!<>"   // A0 ... fractions, quotation marks
    "###|++++++|+++++"   // B0 shades, then boxes
    "++++-++++++++-++"   // C0
    "+++++++++++#####"   // D0 ... and blocks
    "asGpSsutOOOd8oen"   // E0 Greek letters, sharp s, infinity, intersection
    "=+><||/~o..vn2# ";  // F0 signs, degree, square, no-break space
static_assert(sizeof kAsciiGlyphs == 257);

struct Utf8Glyph {
  char bytes[4] = {};
  std::size_t length = 0;
};

// Handles characters up to 0xFFFF, which covers both glyph tables; a higher one would need a
// fourth byte. For example 0x2302 gives E2 8C 82.
constexpr Utf8Glyph EncodeUtf8(char32_t c) {
  Utf8Glyph g;
  if (c < 0x80) {
    g.bytes[0] = static_cast<char>(c);
    g.length = 1;
  } else if (c < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 2;
  } else {
    g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 3;
  }
  return g;
}

std::array<Utf8Glyph, 256> BuildUtf8Table() {
  std::array<Utf8Glyph, 256> table{};
  for (int code = 0; code < 256; ++code) {
    table[static_cast<std::size_t>(code)] =
        EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  }
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) {
  if (code < 0x20) return kLowGlyphs[code];
  // Must come before the next test, which would pass 127 through as the control character DEL.
  if (code == 0x7F) return kHouse;
  if (code < 0x80) return code;
  return kHighGlyphs[code - 0x80u];
}

std::string_view Cp437Utf8(std::uint8_t code) {
  // Built at the first call and kept, since the returned view points into it.
  static const std::array<Utf8Glyph, 256> kTable = BuildUtf8Table();
  const Utf8Glyph& g = kTable[code];
  return {g.bytes, g.length};
}

char Cp437Ascii(std::uint8_t code) { return kAsciiGlyphs[code]; }

std::string_view GlyphBytes(Charset charset, std::uint8_t code) {
  bool control = code < 0x20 || code == 0x7F;
  // Code 7 therefore goes as "*" even in code page mode, and never rings the bell.
  if (charset == Charset::Ascii || (charset == Charset::Cp437 && control)) {
    return {&kAsciiGlyphs[code], 1};
  }
  if (charset == Charset::Cp437) {
    // Holds each byte at its own index, so that the view has storage that outlives the call; a
    // view of the parameter would dangle.
    static const std::array<char, 256> kBytes = [] {
      std::array<char, 256> bytes{};
      for (int c = 0; c < 256; ++c) bytes[static_cast<std::size_t>(c)] = static_cast<char>(c);
      return bytes;
    }();
    return {&kBytes[code], 1};
  }
  return Cp437Utf8(code);
}

// A typed control character such as 0x0D finds no match and yields nothing, because the table
// holds pictures for those codes and not the codes themselves.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
  // Starts at 1 because byte 0 also shows as a blank, which must come back as 32.
  for (int code = 1; code < 256; ++code) {
    if (Cp437ToUnicode(static_cast<std::uint8_t>(code)) == character) {
      return static_cast<std::uint8_t>(code);
    }
  }
  for (const Alias& a : kAliases) {
    if (a.character == character) return a.code;
  }
  return std::nullopt;
}

namespace {

struct NamedCharset {
  const char* name;
  Charset charset;
};
// Names stand in upper case because the setting is raised to upper case before it is compared.
constexpr NamedCharset kCharsets[] = {
    {"CP437", Charset::Cp437}, {"UTF-8", Charset::Utf8}, {"ASCII", Charset::Ascii}};

}  // namespace

Charset CharsetOfLocale() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  // Happens when the environment names a locale that the system does not have.
  if (locale == nullptr) return Charset::Ascii;
  // The text belongs to the locale object, so it has to be compared before freelocale.
  const std::string_view codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset == "UTF-8" || codeset == "utf8";
  freelocale(locale);
  return utf8 ? Charset::Utf8 : Charset::Ascii;
}

// An empty variable counts as unset. For an unknown name charset keeps its old value and only
// error is filled.
bool CharsetOfEnvironment(Charset& charset, std::string& error) {
  const char* forced = std::getenv("BRINDSET_CHARSET");
  if (forced == nullptr || *forced == '\0') {
    charset = CharsetOfLocale();
    return true;
  }
  for (const NamedCharset& n : kCharsets) {
    if (UpperCaseCopy(forced) == n.name) {
      charset = n.charset;
      return true;
    }
  }
  error = std::string("BRINDSET_CHARSET=") + forced + " is none of cp437, utf-8 and ascii";
  return false;
}

const GlyphTable& GlyphsOf(Charset charset) {
  // Indexed by the value of the enum, so a new Charset needs a larger array and a place in the
  // loop below.
  static const std::array<GlyphTable, 3> kTables = [] {
    std::array<GlyphTable, 3> tables{};
    for (Charset set : {Charset::Utf8, Charset::Cp437, Charset::Ascii}) {
      for (int code = 0; code < 256; ++code) {
        tables[static_cast<std::size_t>(set)][static_cast<std::size_t>(code)] =
            GlyphBytes(set, static_cast<std::uint8_t>(code));
      }
    }
    return tables;
  }();
  return kTables[static_cast<std::size_t>(charset)];
}
