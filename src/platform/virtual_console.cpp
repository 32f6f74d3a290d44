/*
 * Simulates an 80-column text screen, a keyboard, standard input and a clock in memory, for runs
 * driven by a script. Keys and input bytes are queued beforehand and taken in order, while glyphs
 * land in a flat array of cells at the stored cursor. Sleeping and yielding return at once and
 * only move the clock. A wait for a key that was never queued ends in ScriptExhausted instead of
 * hanging.
 */
#include "platform/virtual_console.h"

#include <algorithm>

namespace {
constexpr int kColumns = 80;
constexpr std::int64_t kDayMs = 86400000;
constexpr int kSliceMs = 10;
}  // namespace

VirtualConsole::VirtualConsole(int rows)
    : rows_(rows), cells_(static_cast<std::size_t>(rows * kColumns), ' ') {}

void VirtualConsole::TypeKeys(std::string_view keys) {
  for (char c : keys) keys_.push_back({static_cast<std::uint8_t>(c), 0});
}

void VirtualConsole::TypeLine(std::string_view line) {
  TypeKeys(line);
  keys_.push_back({13, 0x1C});
}

void VirtualConsole::PressExtended(std::uint8_t scanCode) { keys_.push_back({0, scanCode}); }

void VirtualConsole::PressKey(std::uint8_t charCode, std::uint8_t scanCode) {
  keys_.push_back({charCode, scanCode});
}

void VirtualConsole::RedirectStdin(std::string_view bytes) {
  stdinIsConsole_ = false;
  stdin_.append(bytes);
}

void VirtualConsole::AddInputLine(std::string_view line) {
  RedirectStdin(line);
  RedirectStdin("\r\n");
}

std::string VirtualConsole::Line(int row) const {
  if (row < 1 || row > rows_) return {};
  // Rows lie one after another in the array, so row 2 covers indexes 80 to 159.
  auto begin = cells_.begin() + (row - 1) * kColumns;
  std::string s(begin, begin + kColumns);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::vector<std::string> VirtualConsole::Lines() const {
  std::vector<std::string> out;
  for (int r = 1; r <= rows_; ++r) out.push_back(Line(r));
  return out;
}

std::string VirtualConsole::Text() const {
  std::vector<std::string> all = Lines();
  while (!all.empty() && all.back().empty()) all.pop_back();
  std::string out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i) out += '\n';
    out += all[i];
  }
  return out;
}

unsigned char VirtualConsole::Cell(int row, int column) const {
  // Both arguments count from 1: Cell(2, 3) reads index 80 + 2 = 82.
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

void VirtualConsole::ReadCursor(std::uint8_t& row, std::uint8_t& column) {
  row = static_cast<std::uint8_t>(cursorRow_);
  column = static_cast<std::uint8_t>(cursorCol_);
}

// Positions count from 0 here, and one off the screen is stored as given; WriteGlyph is what
// checks it.
void VirtualConsole::SetCursorPosition(std::uint8_t row, std::uint8_t column) {
  cursorRow_ = row;
  cursorCol_ = column;
}

void VirtualConsole::WriteGlyph(std::uint8_t code, std::uint8_t) {
  // Like the adapter, a cursor off the screen draws nothing.
  if (cursorRow_ >= rows_ || cursorCol_ >= kColumns) return;
  // The cursor stays where it is, so the caller moves it before the next glyph. The attribute is
  // not kept.
  cells_[static_cast<std::size_t>(cursorRow_ * kColumns + cursorCol_)] = code;
}

void VirtualConsole::ScrollWindowUp(std::uint8_t lines, std::uint8_t, std::uint8_t rows) {
  int window = std::min<int>(rows, rows_);
  // Zero lines, or as many as the window holds, clears the whole window.
  int n = (lines == 0 || lines >= window) ? window : lines;
  auto first = cells_.begin();
  auto last = cells_.begin() + window * kColumns;
  // Moving towards the front is sound although the ranges overlap. With 3 lines and a window of 25
  // rows, cells 240 to 1999 move to 0 to 1759, and 1760 to 1999 become blanks. Rows below the
  // window keep their text.
  std::move(first + n * kColumns, last, first);
  std::fill(last - n * kColumns, last, ' ');
}

void VirtualConsole::QueryHighestRow(std::uint8_t& highestRow) {
  // Without the font service the caller's value is left untouched; with it, 25 rows give 24.
  if (fontService_) highestRow = static_cast<std::uint8_t>(rows_ - 1);
}

KeyStroke VirtualConsole::WaitForKey() {
  if (keys_.empty()) throw ScriptExhausted{};
  KeyStroke k = keys_.front();
  keys_.pop_front();
  return k;
}

bool VirtualConsole::KeyWaiting() {
  // A poll loop that finds nothing several times in a row waits for a key
  // the test never scripted.
  if (!keys_.empty()) {
    // Only a poll that finds a key resets the count; time passing between polls does not.
    emptyPolls_ = 0;
    return true;
  }
  if (++emptyPolls_ > kMaxEmptyPolls) throw ScriptExhausted{};
  return false;
}

int VirtualConsole::ReadStdinByte() {
  if (stdinFails_) return -2;
  if (stdinPos_ >= stdin_.size()) return -1;
  // The cast keeps byte 0xFF at 255, apart from the -1 for the end and the -2 for a failure.
  return static_cast<unsigned char>(stdin_[stdinPos_++]);
}

bool VirtualConsole::WriteStdout(std::string_view bytes) {
  if (stdoutFails_) return false;
  stdout_.append(bytes);
  return true;
}

std::optional<std::string> VirtualConsole::GetEnv(std::string_view name) {
  auto it = env_.find(std::string(name));
  if (it == env_.end()) return std::nullopt;
  return it->second;
}

void VirtualConsole::GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) {
  std::int64_t t = clockMs_ % kDayMs;
  hours = static_cast<int>(t / 3600000);
  minutes = static_cast<int>(t / 60000 % 60);
  seconds = static_cast<int>(t / 1000 % 60);
  hundredths = static_cast<int>(t / 10 % 100);
}

void VirtualConsole::Advance(std::int64_t ms) {
  // Both counters move together, so elapsed time goes on growing when the time of day wraps at
  // midnight.
  clockMs_ += ms;
  elapsedMs_ += ms;
}

// Each kind of yield has its own counter but costs the same 10 ms, so a loop that yields until
// some time does reach it.
void VirtualConsole::DesqviewGiveUpSlice() {
  ++desqviewYields_;
  Advance(kSliceMs);
}

void VirtualConsole::DoubleDosGiveAway() {
  ++doubleDosYields_;
  Advance(kSliceMs);
}

void VirtualConsole::IdleWait(int milliseconds) {
  ++idleWaits_;
  Advance(milliseconds);
}
