// The glyphs of the PC's code page 437 in Unicode: every byte 0 to 255 is a
// picture on the screen, the control codes included, so that no byte of a
// file or an answer ever reaches the terminal as a control code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The glyph of a byte; 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);
// The same glyph as UTF-8 bytes (1 to 3 of them).
std::string_view Cp437Utf8(std::uint8_t code);
// The byte whose glyph a typed character is; none for a character that the
// code page lacks. A blank is 32, never 0.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);
