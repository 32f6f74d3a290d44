// The terminal backend's start, end and screen.
//
// Every control sequence that the backend sends to the terminal:
//   ESC [ m              default colours (attribute 7); also before erasing
//   ESC [ f ; b m        the colours of any other attribute: f 30-37 or
//                        90-97 (bright), b 40-47; ESC [ f ; b ; 5 m blinks
//   ESC [ H              cursor to the top left
//   ESC [ r H            cursor to row r, column 1
//   ESC [ r ; c H        cursor to row r, column c
//   ESC [ n A            cursor up n rows      (n left out when it is 1)
//   ESC [ n B            cursor down n rows
//   ESC [ n C            cursor right n columns
//   ESC [ n D            cursor left n columns
//   ESC [ K              erase to the end of the line
//   ESC [ J              erase to the end of the screen
//   ESC [ 2 J            erase the whole screen (at start and on a repaint)
//   CR, LF, BS           cursor to column 1, down one row, left one column
//   BEL                  the bell of a refused key or of the line editor
// Everything else is glyphs in UTF-8 (code page 437, see cp437.h), so no
// byte that the program draws reaches the terminal as a control code. No
// alternate screen: the last screen stays when the program ends.
#include "platform/terminal/terminal.h"

#include <algorithm>
#include <cstdlib>

#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_signals.h"

namespace {

constexpr int kDefaultEscapeMs = 25;
constexpr int kLongestEscapeMs = 1000;
constexpr int kUnknownSizeRows = 25;
constexpr int kMostRows = 255;

// How long a lone ESC waits for the rest of a sequence: BRINDSET_ESC_MS,
// 0 to 1000 milliseconds.
int EscapeWaitMs() {
  const char* value = std::getenv("BRINDSET_ESC_MS");
  if (value == nullptr || *value == '\0') return kDefaultEscapeMs;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0) return kDefaultEscapeMs;
  return static_cast<int>(std::min<long>(ms, kLongestEscapeMs));
}

// The size at start; a terminal that does not tell is taken as 80 by 25.
void StartSize(int& rows, int& columns) {
  if (!tty::Size(rows, columns)) rows = columns = 0;
  if (columns == 0) columns = kScreenColumns;
  if (rows == 0) rows = kUnknownSizeRows;
  rows = std::min(rows, kMostRows);
}

}  // namespace

std::unique_ptr<TerminalPlatform> TerminalPlatform::Open(std::string& error) {
  if (!tty::Open(error)) return nullptr;
  int rows = 0;
  int columns = 0;
  StartSize(rows, columns);
  if (columns < kScreenColumns) {
    error = "the terminal is " + std::to_string(columns) +
            " columns wide; brindset needs at least " + std::to_string(kScreenColumns);
    tty::Close();
    return nullptr;
  }
  if (!term_signals::Install(error)) {
    tty::Close();
    return nullptr;
  }
  if (!tty::EnterRaw(error)) {
    term_signals::Uninstall();
    tty::Close();
    return nullptr;
  }
  std::unique_ptr<TerminalPlatform> terminal(new TerminalPlatform(rows, columns, EscapeWaitMs()));
  terminal->SendToTerminal(ClearTerminal(terminal->view_, terminal->clip_));
  return terminal;
}

TerminalPlatform::TerminalPlatform(int rows, int columns, int escapeMs)
    : rows_(rows),
      screen_(rows),
      view_(rows),
      clip_{rows, std::min(columns, kScreenColumns)},
      escapeMs_(escapeMs) {}

TerminalPlatform::~TerminalPlatform() { Shutdown(); }

void TerminalPlatform::Shutdown() {
  if (!open_) return;
  Flush();
  open_ = false;
  // The shell goes on at the start of a line, in its own colours.
  std::string last = AttributeChange(view_.pen.attribute, kDefaultAttribute);
  if (cursor_.column != 0) last += "\r\n";
  SendToTerminal(last);
  tty::RestoreModes();
  term_signals::Uninstall();
  tty::Close();
}

void TerminalPlatform::SendToTerminal(const std::string& bytes) {
  // A terminal that fails has hung up; the next wait ends the program.
  if (!bytes.empty()) tty::WriteAll(tty::Fd(), bytes);
}

void TerminalPlatform::Repaint() {
  int rows = 0;
  int columns = 0;
  if (tty::Size(rows, columns) && rows > 0 && columns > 0) {
    clip_ = {std::min(rows, rows_), std::min(columns, kScreenColumns)};
  }
  std::string bytes = ClearTerminal(view_, clip_);
  bytes += RenderChanges(screen_, cursor_, view_, clip_);
  dirty_ = false;
  cellsChanged_ = false;
  SendToTerminal(bytes);
}

void TerminalPlatform::ReadCursor(std::uint8_t& row, std::uint8_t& column) {
  row = static_cast<std::uint8_t>(cursor_.row);
  column = static_cast<std::uint8_t>(cursor_.column);
}

void TerminalPlatform::SetCursorPosition(std::uint8_t row, std::uint8_t column) {
  cursor_ = {row, column};
  dirty_ = true;
}

void TerminalPlatform::WriteGlyph(std::uint8_t code, std::uint8_t attribute) {
  screen_.Put(cursor_.row, cursor_.column, code, attribute);
  dirty_ = true;
  cellsChanged_ = true;
}

void TerminalPlatform::ScrollWindowUp(std::uint8_t lines, std::uint8_t attribute,
                                      std::uint8_t rows) {
  screen_.ScrollUp(lines, attribute, rows);
  dirty_ = true;
  cellsChanged_ = true;
}

void TerminalPlatform::QueryHighestRow(std::uint8_t& highestRow) {
  highestRow = static_cast<std::uint8_t>(rows_ - 1);
}

// A statement that only moved the cursor sends nothing yet: the next
// drawing or the next wait takes the cursor where it stands then.
void TerminalPlatform::EndOfStatement() {
  if (cellsChanged_) Flush();
}

void TerminalPlatform::Flush() {
  if (!dirty_ || !open_) return;
  dirty_ = false;
  cellsChanged_ = false;
  SendToTerminal(RenderChanges(screen_, cursor_, view_, clip_));
}
