/*
 * Makes DOS text and Linux file names fit to print. Visible treats each byte by itself through the
 * code page, while VisibleName keeps whole UTF-8 characters where the charset allows them and
 * writes other high bytes in hex. Both share the caret form for control bytes.
 */
#include "check/visible_text.h"

#include <cstdint>
#include <cstdio>

#include "text/cp437.h"

namespace {

constexpr unsigned char kDelete = 127;
constexpr unsigned char kFirstHigh = 128;

// The length of the UTF-8 character at `at` when it is well formed and no
// control character (U+0080 to U+009F), else 0.
std::size_t PrintableUtf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by length, this refuses overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that
  // three bytes require.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return code >= 0xA0 ? length : 0;
}

void AppendControl(std::string& out, unsigned char b) {
  out += '^';
  // Adding 64 gives the caret letter: byte 27 becomes 91, so ESC shows as ^[.
  out += b == kDelete ? '?' : static_cast<char>(b + 64);
}

}  // namespace

std::string Visible(std::string_view dosBytes, Charset charset) {
  std::string out;
  out.reserve(dosBytes.size());
  for (char c : dosBytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < ' ' || b == kDelete) {
      AppendControl(out, b);
    } else if (b < kFirstHigh) {
      out += c;
    } else {
      out += GlyphBytes(charset, static_cast<std::uint8_t>(b));
    }
  }
  return out;
}

std::string VisibleName(std::string_view name, Charset charset) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    const std::size_t length = charset == Charset::Utf8 ? PrintableUtf8Length(name, i) : 0;
    if (b < ' ' || b == kDelete) {
      AppendControl(out, b);
      ++i;
    } else if (b < kFirstHigh) {
      out += name[i++];
    } else if (length > 0) {
      out.append(name.substr(i, length));
      i += length;
    } else {
      // Holds a backslash, "x", two digits and the closing null. Only one byte is consumed, so the
      // next is judged afresh.
      char hex[5];
      (void)std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
      ++i;
    }
  }
  return out;
}
