// Every control byte and sequence that the terminal backend sends to the
// terminal, and nothing else. The rest of what it sends is glyphs in the
// terminal's character set (cp437.h), so no byte that the program draws
// reaches the terminal as a control code. No alternate screen: the last
// screen stays when the program ends.
//
//   CR, LF, BS           cursor to column 1, down one row, left one column
//   BEL                  the bell of a refused key or of the line editor
//   ESC [ m              the terminal's default colours (every cell is
//                        drawn in them; also before an erase)
//   ESC [ H              cursor to the top left
//   ESC [ r H            cursor to row r, column 1
//   ESC [ r ; c H        cursor to row r, column c
//   ESC [ n A            cursor up n rows      (n left out when it is 1)
//   ESC [ n B            cursor down n rows
//   ESC [ n C            cursor right n columns
//   ESC [ n D            cursor left n columns
//   ESC [ c G            cursor to column c of its row
//   ESC [ n X            erase n cells from the cursor, which stays
//   ESC [ K              erase to the end of the line   } only where the
//   ESC [ J              erase to the end of the screen } terminal's edge is
//                                                         the window's own
#pragma once

#include <string>
#include <string_view>

namespace seq {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kBackspace = '\b';
inline constexpr char kBell = '\a';
inline constexpr std::string_view kCsi = "\x1b[";

// The final byte of each sequence, with the most parameters it carries.
struct Form {
  char final;
  int mostParameters;
};
inline constexpr Form kDefaultColours{'m', 0};
inline constexpr Form kCursorPosition{'H', 2};
inline constexpr Form kCursorUp{'A', 1};
inline constexpr Form kCursorDown{'B', 1};
inline constexpr Form kCursorRight{'C', 1};
inline constexpr Form kCursorLeft{'D', 1};
inline constexpr Form kCursorColumn{'G', 1};
inline constexpr Form kEraseCells{'X', 1};
inline constexpr Form kEraseLine{'K', 0};
inline constexpr Form kEraseBelow{'J', 0};
// The whole list, for those who check what reaches a terminal.
inline constexpr Form kForms[] = {kDefaultColours, kCursorPosition, kCursorUp,     kCursorDown,
                                  kCursorRight,    kCursorLeft,     kCursorColumn, kEraseCells,
                                  kEraseLine,      kEraseBelow};

// The bytes of a few sequences, gathered in a buffer of their own so that
// a motion is appended to the frame at once, with no string built for it.
// The longest motion or counted sequence is a dozen bytes.
struct Bytes {
  char data[32];
  std::size_t size = 0;
  void Add(char c) { data[size++] = c; }
  void Add(std::string_view text) {
    for (char c : text) Add(c);
  }
  void AddNumber(int n) {
    char digits[10];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (count > 0) Add(digits[--count]);
  }
  std::string_view View() const { return {data, size}; }
};

// A sequence with one count, left out where it is 1 (the default).
inline void AddCounted(Bytes& bytes, Form form, int count) {
  bytes.Add(kCsi);
  if (count != 1) bytes.AddNumber(count);
  bytes.Add(form.final);
}

// The cursor to a row and column counted from 0; the parts that are 1 (as
// the terminal counts) are left out.
inline void AddCursorTo(Bytes& bytes, int row, int column) {
  bytes.Add(kCsi);
  if (row != 0 || column != 0) bytes.AddNumber(row + 1);
  if (column != 0) {
    bytes.Add(';');
    bytes.AddNumber(column + 1);
  }
  bytes.Add(kCursorPosition.final);
}

// A sequence without parameters.
inline std::string Plain(Form form) { return std::string(kCsi) + form.final; }

// The same sequences as strings.
inline std::string Counted(Form form, int count) {
  Bytes bytes;
  AddCounted(bytes, form, count);
  return std::string(bytes.View());
}
inline std::string CursorTo(int row, int column) {
  Bytes bytes;
  AddCursorTo(bytes, row, column);
  return std::string(bytes.View());
}

}  // namespace seq
