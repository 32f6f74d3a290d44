#include "check/visible_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstdint>

#include "platform/terminal/cp437.h"

namespace {

constexpr unsigned char kDelete = 127;
constexpr unsigned char kFirstHigh = 128;

// One printable ASCII character for each byte from 128 to 255, read off its
// glyph: a letter without its accent, box drawing as + - | =, shades and
// blocks as #, a sign as the nearest ASCII sign.
constexpr std::string_view kAsciiStandIns =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--24!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0
static_assert(kAsciiStandIns.size() == 128);

void AppendControl(std::string& out, unsigned char b) {
  out += '^';
  out += b == kDelete ? '?' : static_cast<char>(b + 64);
}

}  // namespace

Charset CharsetOfLocale() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  Charset charset = Charset::Ascii;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string_view codeset = nl_langinfo(CODESET);
    if (codeset == "UTF-8" || codeset == "utf8") charset = Charset::Utf8;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return charset;
}

std::string Visible(std::string_view dosBytes, Charset charset) {
  std::string out;
  out.reserve(dosBytes.size());
  for (char c : dosBytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < ' ' || b == kDelete) {
      AppendControl(out, b);
    } else if (b < kFirstHigh) {
      out += c;
    } else if (charset == Charset::Utf8) {
      out += Cp437Utf8(static_cast<std::uint8_t>(b));
    } else {
      out += kAsciiStandIns[b - kFirstHigh];
    }
  }
  return out;
}

std::string VisibleName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < ' ' || b == kDelete) {
      AppendControl(out, b);
    } else {
      out += c;
    }
  }
  return out;
}
