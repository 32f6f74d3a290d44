// Small operations on bounded texts: fields, trimming, numbers, names and
// upper case. A blank or control character is any byte of code 32 or less.
// Case rules, for every part of the program: only a to z have an upper
// case (the DOS code page's other letters keep theirs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/bounded_text.h"

inline bool IsBlankOrControl(unsigned char c) { return c <= 32; }
// Ctrl-Z: the end of a DOS text file, and of input typed at the console.
inline constexpr int kEndOfFileMark = 26;

void TrimLeft(BoundedText<255>& text);
void TrimRight(BoundedText<255>& text);
// A field keeps at most this many characters.
inline constexpr std::size_t kTokenWidth = 128;
// Takes the first field off the front of the (trimmed) source.
BoundedText<kTokenWidth> NextToken(BoundedText<255>& source);
// The text without the blanks and control characters at its ends.
inline std::string_view TrimmedView(std::string_view text) {
  std::size_t from = 0;
  while (from < text.size() && IsBlankOrControl(static_cast<unsigned char>(text[from]))) ++from;
  std::size_t to = text.size();
  while (to > from && IsBlankOrControl(static_cast<unsigned char>(text[to - 1]))) --to;
  return text.substr(from, to - from);
}
// NextToken on a view, nothing copied: the field (its first kTokenWidth
// characters) is a view into the source, which moves past it. Inline: the
// check splits every "$" line of a script with it.
inline std::string_view NextTokenOf(std::string_view& source) {
  source = TrimmedView(source);
  std::size_t stop = 0;
  while (stop < source.size()) {
    const auto c = static_cast<unsigned char>(source[stop]);
    if (IsBlankOrControl(c) || c == ';' || c == ',') break;
    ++stop;
  }
  const std::string_view token = source.substr(0, stop < kTokenWidth ? stop : kTokenWidth);
  source.remove_prefix(stop < source.size() ? stop + 1 : stop);
  return token;
}
std::int16_t DigitsToInt(std::string_view text);
BoundedText<8> IntToText(std::int16_t n);
// "0" before a number below 10, as the length and access prompts show it.
BoundedText<8> TwoDigitText(std::int16_t n);
BoundedText<50> StripExtension(std::string_view name);
// The value that a number prompt stores for an answer, before the cut to
// its field's width: the answer's digits in their order as a number ("0"
// when it has none), "0" before one below 10. The number is taken whole,
// never wrapped to 16 bits, so that a long answer is cut as its digits
// are: 1234 and 40000 both keep their first digits.
BoundedText<8> NumberFromAnswer(std::string_view answer);

inline char UpperCaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char LowerCaseChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
std::string UpperCaseCopy(std::string_view text);
std::string LowerCaseCopy(std::string_view text);
// Equal but for the case of a to z.
bool SameIgnoringCase(std::string_view a, std::string_view b);
// Words joined by ", ", for a message that lists what is accepted.
template <typename Words>
std::string ListOf(const Words& words) {
  std::string list;
  for (std::string_view word : words) {
    if (!list.empty()) list += ", ";
    list += word;
  }
  return list;
}
template <std::size_t N>
void UpperCaseInPlace(BoundedText<N>& text) {
  for (std::size_t i = 0; i < text.Length(); ++i) text.SetAt(i, UpperCaseChar(text.At(i)));
}
