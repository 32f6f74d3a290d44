#include "text/text_utils.h"

#include <algorithm>
#include <cstdio>

void TrimLeft(BoundedText<255>& text) {
  std::size_t n = 0;
  while (n < text.Length() && IsBlankOrControl(text.At(n))) ++n;
  text.EraseFront(n);
}

void TrimRight(BoundedText<255>& text) {
  std::size_t n = text.Length();
  while (n > 0 && IsBlankOrControl(text.At(n - 1))) --n;
  text.Truncate(n);
}

BoundedText<kTokenWidth> NextToken(BoundedText<255>& source) {
  std::string_view rest = source.View();
  BoundedText<kTokenWidth> token(NextTokenOf(rest));
  source = BoundedText<255>(rest);
  return token;
}

std::int16_t DigitsToInt(std::string_view text) {
  text = text.substr(0, 128);
  std::int64_t value = 0;
  bool any = false;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    any = true;
    // Growth stops once the value passes 2147483647, so the 64-bit sum cannot overflow however
    // many digits follow.
    if (value <= 2147483647) value = value * 10 + (c - '0');
  }
  if (!any || value > 2147483647) return 0;
  // Keeps the low 16 bits: 40000 comes back as -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

BoundedText<8> IntToText(std::int16_t n) {
  char buf[16];
  (void)std::snprintf(buf, sizeof buf, "%d", static_cast<int>(n));
  return BoundedText<8>(buf);
}

BoundedText<8> TwoDigitText(std::int16_t n) {
  if (n < 10) {
    std::string text = "0";
    text += IntToText(n).View();
    return BoundedText<8>(text);
  }
  return IntToText(n);
}

BoundedText<50> StripExtension(std::string_view name) {
  BoundedText<50> n(name);
  // The last dot counts, so "A.B.C" becomes "A.B".
  std::size_t dot = n.View().rfind('.');
  if (dot == std::string_view::npos) return n;
  return BoundedText<50>(n.View().substr(0, dot));
}

std::string UpperCaseCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCaseChar(c);
  return out;
}

std::string LowerCaseCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerCaseChar(c);
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperCaseChar(x) == UpperCaseChar(y);
         });
}

BoundedText<8> NumberFromAnswer(std::string_view answer) {
  std::string digits;
  for (char c : answer.substr(0, 128)) {
    if (c < '0' || c > '9' || (digits.empty() && c == '0')) continue;
    digits += c;
  }
  // "5" becomes "05", "007" becomes "07", and an answer without digits becomes "00".
  if (digits.size() <= 1) digits.insert(0, digits.empty() ? "00" : "0");
  return BoundedText<8>(digits);
}
