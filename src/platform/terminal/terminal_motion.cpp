#include "platform/terminal/terminal_motion.h"

#include <array>

namespace {

constexpr std::uint8_t kDefault = 7;
constexpr int kMostBackspaces = 4;

// CSI with a count, the count left out where it is 1.
std::string CountedCsi(int count, char final) {
  std::string s = "\x1b[";
  if (count != 1) s += std::to_string(count);
  s += final;
  return s;
}

const std::string& Shorter(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

std::string Horizontal(int from, int to) {
  if (to == from) return {};
  if (to > from) return CountedCsi(to - from, 'C');
  int back = from - to;
  std::string best = CountedCsi(back, 'D');
  std::string fromStart = "\r";
  if (to > 0) fromStart += CountedCsi(to, 'C');
  best = Shorter(best, fromStart);
  if (back <= kMostBackspaces)
    best = Shorter(best, std::string(static_cast<std::size_t>(back), '\b'));
  return best;
}

std::string Vertical(int from, int to) {
  if (to == from) return {};
  if (to < from) return CountedCsi(from - to, 'A');
  int down = to - from;
  return Shorter(CountedCsi(down, 'B'), std::string(static_cast<std::size_t>(down), '\n'));
}

}  // namespace

std::string CursorTo(Position to) {
  std::string s = "\x1b[";
  if (to.row != 0 || to.column != 0) s += std::to_string(to.row + 1);
  if (to.column != 0) {
    s += ';';
    s += std::to_string(to.column + 1);
  }
  return s + "H";
}

std::string CursorMotion(const Pen& pen, Position to) {
  if (!pen.placed) return CursorTo(to);
  if (pen.at == to) return {};
  return Shorter(CursorTo(to), Vertical(pen.at.row, to.row) + Horizontal(pen.at.column, to.column));
}

std::string AttributeChange(std::uint8_t from, std::uint8_t to) {
  if (from == to) return {};
  if (to == kDefault) return "\x1b[m";
  // The PC's colour numbers (blue 1, green 2, red 4) against the ANSI ones
  // (red 1, green 2, blue 4).
  static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  int foreground = ((to & 0x08) ? 90 : 30) + kAnsi[to & 0x07];
  int background = 40 + kAnsi[(to >> 4) & 0x07];
  std::string blink = (to & 0x80) ? ";5" : "";
  return "\x1b[" + std::to_string(foreground) + ";" + std::to_string(background) + blink + "m";
}
