// The glyphs of the PC's code page 437: every byte 0 to 255 is a picture on
// the screen, the control codes included, so that no byte of a file or an
// answer ever reaches the terminal as a control code. A terminal takes them
// in UTF-8, as the code page's own bytes, or as the nearest ASCII
// characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the terminal takes characters: UTF-8, the code page's own bytes, or
// plain ASCII (no byte from 0x80 up is ever sent; every glyph is shown by
// its nearest ASCII character).
enum class Charset : std::uint8_t { Utf8, Cp437, Ascii };

// The character set of the locale that the environment names (LC_ALL,
// LC_CTYPE, LANG): UTF-8, or plain ASCII for any other. The program's own
// locale is left as it is.
Charset CharsetOfLocale();
// BRINDSET_CHARSET (cp437, utf-8 or ascii, in any case) when it is set,
// otherwise the locale's; false, with the reason, for an unknown name.
bool CharsetOfEnvironment(Charset& charset, std::string& error);

// The glyph of a byte; 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);
// The same glyph as UTF-8 bytes (1 to 3 of them).
std::string_view Cp437Utf8(std::uint8_t code);
// The ASCII character nearest to a glyph: letters without their accents,
// boxes drawn with + - |, shades and blocks as #.
char Cp437Ascii(std::uint8_t code);
// What the terminal is sent for a glyph in its character set. The code
// page's control codes (0 to 31 and 127) always go as their ASCII
// stand-ins, so that none reaches the terminal as a control code.
std::string_view GlyphBytes(Charset charset, std::uint8_t code);
// GlyphBytes of every byte at once, for loops over many cells.
using GlyphTable = std::array<std::string_view, 256>;
const GlyphTable& GlyphsOf(Charset charset);
// The byte whose glyph a typed character is; none for a character that the
// code page lacks. A blank is 32, never 0.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);
