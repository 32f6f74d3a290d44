#include "platform/virtual/virtual_console.h"

#include <algorithm>

#include "platform/dos_files.h"

namespace {
constexpr std::int64_t kDayMs = 86400000;
// One hundredth of a second, the smallest step that GetTimeOfDay can report.
constexpr int kSliceMs = 10;
}  // namespace

VirtualConsole::VirtualConsole(int rows) : rows_(rows), grid_(rows) {}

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

// Calls add to one stream, and even an empty one makes StdinIsConsole answer false from then on.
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
  std::string s;
  for (int c = 0; c < kScreenColumns; ++c) s += static_cast<char>(grid_.At(row - 1, c).code);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole string is erased.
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
  return grid_.At(row - 1, column - 1).code;
}

// The adapter's registers are bytes.
void VirtualConsole::SetCursorPosition(Position at) {
  // Only the low eight bits stay: row 256 becomes 0.
  cursor_ = {static_cast<std::uint8_t>(at.row), static_cast<std::uint8_t>(at.column)};
}

void VirtualConsole::WriteGlyph(std::uint8_t code, std::uint8_t attribute) {
  // Like the adapter, a cursor off the screen draws nothing.
  grid_.Put(cursor_.row, cursor_.column, code, attribute);
}

void VirtualConsole::WriteGlyphs(std::string_view codes, std::uint8_t attribute) {
  grid_.PutRun(cursor_.row, cursor_.column, codes, attribute);
}

void VirtualConsole::ScrollWindowUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t rows) {
  int window = std::min<int>(rows, rows_);
  if (keepTranscript_) {
    // The leaving rows are copied before ScrollUp overwrites them, top row first, which keeps the
    // transcript in reading order.
    for (int row = 1; row <= ScreenGrid::RowsLeaving(lines, window); ++row) {
      scrolledAway_.push_back(Line(row));
    }
  }
  grid_.ScrollUp(lines, attribute, window);
}

std::vector<std::string> VirtualConsole::Transcript() const {
  std::vector<std::string> all = scrolledAway_;
  for (const std::string& row : Lines()) all.push_back(row);
  return all;
}

bool VirtualConsole::Showed(std::string_view line) const {
  // Whole rows are compared after their trailing blanks are gone, so part of a row, or a line
  // ending in a blank, finds nothing.
  std::vector<std::string> all = Transcript();
  return std::find(all.begin(), all.end(), line) != all.end();
}

KeyStroke VirtualConsole::WaitForKey() {
  if (keys_.empty()) throw ScriptExhausted{};
  KeyStroke k = keys_.front();
  keys_.pop_front();
  return k;
}

bool VirtualConsole::KeyWaiting() { return !keys_.empty(); }

int VirtualConsole::ReadStdinByte() {
  // A set failure flag wins over bytes still queued; they stay unread and are served once it is
  // cleared.
  if (stdinFails_) return kStdinFailed;
  if (stdinPos_ >= stdin_.size()) return kStdinEnded;
  return static_cast<unsigned char>(stdin_[stdinPos_++]);
}

DosCode VirtualConsole::WriteStdout(std::string_view bytes) {
  if (stdoutFails_) return dos::kDiskWriteError;
  stdout_.append(bytes);
  return dos::kOk;
}

std::optional<std::string> VirtualConsole::GetEnv(std::string_view name) {
  // Names must match those given to SetEnv exactly, case included.
  auto it = env_.find(std::string(name));
  if (it == env_.end()) return std::nullopt;
  return it->second;
}

void VirtualConsole::GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) {
  // The clock may run past midnight; the remainder brings it back into one day. For 45296780 ms
  // the results are 12, 34, 56 and 78.
  std::int64_t t = clockMs_ % kDayMs;
  hours = static_cast<int>(t / 3600000);
  minutes = static_cast<int>(t / 60000 % 60);
  seconds = static_cast<int>(t / 1000 % 60);
  hundredths = static_cast<int>(t / 10 % 100);
}

void VirtualConsole::Advance(std::int64_t ms) {
  clockMs_ += ms;
  elapsedMs_ += ms;
}

// The clock goes to the first hundredth past the target, or to midnight;
// a target already past costs one slice.
void VirtualConsole::IdleUntil(std::int32_t targetMillisOfDay) {
  ++idleWaits_;
  lastIdleTarget_ = targetMillisOfDay;
  std::int64_t now = clockMs_ % kDayMs;
  // Advancing at least one slice lets a caller that keeps rereading the clock get past its target.
  Advance(std::max<std::int64_t>(FirstReadingPast(targetMillisOfDay) - now, kSliceMs));
}
