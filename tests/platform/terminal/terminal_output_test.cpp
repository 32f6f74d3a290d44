#include "platform/terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/prompts.h"
#include "console/screen_driver.h"
#include "platform/virtual/virtual_console.h"
#include "support/console_files.h"
#include "support/diffing_console.h"
#include "support/menu_screen.h"
#include "text/cp437.h"

namespace {

// A terminal of the test's own that knows exactly the sequences the
// backend may send and refuses everything else: a control byte that is
// not a motion, an unknown sequence, a scroll, a glyph outside the code
// page, a cursor off the screen, an erase in colours other than the
// default. It starts as a terminal that another program has used: every
// cell shows '?', the colours are not the default ones, the cursor is
// somewhere. It may be larger than the backend's clip; every cell that a
// byte changes is marked.
class ModelTerminal {
 public:
  ModelTerminal(int rows, int columns = kScreenColumns, Charset charset = Charset::Utf8)
      : rows_(rows),
        columns_(columns),
        charset_(charset),
        cells_(static_cast<std::size_t>(rows * columns), '?'),
        touched_(cells_.size(), false) {}

  ::testing::AssertionResult Apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      std::string fault = Step(bytes, i);
      if (!fault.empty()) return ::testing::AssertionFailure() << fault << " at byte " << i;
    }
    return ::testing::AssertionSuccess();
  }
  // Another program has used the terminal meanwhile: it wrote over the
  // first rows in colours of its own and left the cursor elsewhere.
  void Scribble() {
    for (int r = 0; r < std::min(rows_, 5); ++r) {
      for (int c = 0; c < columns_; ++c) cells_[Index(r, c)] = '?';
    }
    defaultColours_ = false;
    row_ = rows_ - 1;
    column_ = 0;
  }
  unsigned char At(int row, int column) const { return cells_[Index(row, column)]; }
  bool Touched(int row, int column) const { return touched_[Index(row, column)]; }
  Position Cursor() const { return {row_, column_}; }

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
  }
  void Set(int row, int column, unsigned char code) {
    cells_[Index(row, column)] = code;
    touched_[Index(row, column)] = true;
  }

  std::string Step(std::string_view b, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x1B) return Sequence(b, i);
    ++i;
    if (c == '\r') return Move(row_, 0);
    if (c == '\n') return row_ + 1 >= rows_ ? Scroll() : Move(row_ + 1, column_);
    if (c == '\b') return Move(row_, column_ > 0 ? column_ - 1 : 0);
    if (c < 0x20 || c == 0x7F) return "control byte " + std::to_string(c);
    return Glyph(b, i - 1, i);
  }

  // The code page's byte that the terminal shows for the bytes at `start`.
  std::string Decode(std::string_view b, std::size_t start, std::size_t& i, unsigned char& code) {
    unsigned char lead = static_cast<unsigned char>(b[start]);
    i = start + 1;
    if (charset_ == Charset::Ascii) {
      if (lead >= 0x80) return "byte above ASCII";
      code = lead;
      return {};
    }
    if (charset_ == Charset::Cp437 || lead < 0x80) {
      code = lead;
      return {};
    }
    std::size_t length = lead < 0xE0 ? 2 : 3;
    if (start + length > b.size()) return "torn glyph";
    char32_t c = length == 2 ? lead & 0x1Fu : lead & 0x0Fu;
    for (std::size_t k = 1; k < length; ++k)
      c = c << 6 | (static_cast<unsigned char>(b[start + k]) & 0x3Fu);
    i = start + length;
    std::optional<std::uint8_t> found = UnicodeToCp437(c);
    if (!found) return "glyph outside the code page";
    code = *found;
    return {};
  }

  std::string Glyph(std::string_view b, std::size_t start, std::size_t& i) {
    unsigned char code = 0;
    std::string fault = Decode(b, start, i, code);
    if (!fault.empty()) return fault;
    if (!defaultColours_) return "glyph in colours not the default";
    if (pendingWrap_) {
      if (row_ + 1 >= rows_) return "wrap scrolls";
      row_++;
      column_ = 0;
      pendingWrap_ = false;
    }
    Set(row_, column_, code);
    if (column_ + 1 >= columns_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
    return {};
  }

  std::string Move(int row, int column) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return "cursor off the screen";
    row_ = row;
    column_ = column;
    pendingWrap_ = false;
    return {};
  }

  std::string Sequence(std::string_view b, std::size_t& i) {
    if (i + 1 >= b.size() || b[i + 1] != '[') return "ESC without CSI";
    std::size_t j = i + 2;
    std::vector<int> p(1, -1);
    for (; j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';'); ++j) {
      if (b[j] == ';') {
        p.push_back(-1);
      } else {
        p.back() = (p.back() < 0 ? 0 : p.back() * 10) + (b[j] - '0');
      }
    }
    if (j >= b.size()) return "torn sequence";
    i = j + 1;
    return Csi(b[j], p);
  }

  std::string Csi(char final, const std::vector<int>& p) {
    auto n = [&](std::size_t k) { return k < p.size() && p[k] > 0 ? p[k] : 1; };
    bool none = p.size() == 1 && p[0] < 0;
    if (p.size() > (final == 'H' ? 2u : 1u)) return std::string("parameters of ") + final;
    switch (final) {
      case 'H': return Move(n(0) - 1, n(1) - 1);
      case 'A': return Move(row_ - n(0), column_);
      case 'B': return Move(row_ + n(0), column_);
      case 'C': return Move(row_, column_ + n(0));
      case 'D': return Move(row_, column_ - n(0));
      case 'G': return Move(row_, n(0) - 1);
      case 'X': return Erase(row_, column_, row_ + 1, std::min(columns_, column_ + n(0)));
      case 'K': return none ? Erase(row_, column_, row_ + 1, columns_) : "EL parameter";
      case 'J': return none ? Erase(row_, column_, rows_, columns_) : "ED parameter";
      case 'm':
        if (!none) return "SGR other than the default colours";
        defaultColours_ = true;
        return {};
      default: return std::string("unknown sequence ") + final;
    }
  }

  // A line feed on the last row: every row moves up, a blank one comes in.
  std::string Scroll() {
    if (!defaultColours_) return "scroll in colours not the default";
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) Set(r, c, r + 1 < rows_ ? At(r + 1, c) : ' ');
    }
    pendingWrap_ = false;
    return {};
  }

  // Erases from the cursor: on its row up to `endColumn`, and the rows
  // below it up to `endRow` whole.
  std::string Erase(int row, int column, int endRow, int endColumn) {
    if (!defaultColours_) return "erase in colours not the default";
    for (int r = row; r < endRow; ++r) {
      for (int c = (r == row ? column : 0); c < (r == row ? endColumn : columns_); ++c) {
        Set(r, c, ' ');
      }
    }
    pendingWrap_ = false;
    return {};
  }

  int rows_;
  int columns_;
  Charset charset_;
  std::vector<unsigned char> cells_;
  std::vector<bool> touched_;
  int row_ = 3;
  int column_ = 7;
  bool pendingWrap_ = false;
  bool defaultColours_ = false;
};

// The byte that a terminal of the character set shows for a glyph.
unsigned char ShownAs(Charset charset, std::uint8_t code) {
  bool control = code < 0x20 || code == 0x7F;
  if (charset == Charset::Ascii || (charset == Charset::Cp437 && control)) {
    return static_cast<unsigned char>(Cp437Ascii(code));
  }
  return code;
}

// The diff against a model terminal of the clip's size (or the given one).
struct Painting {
  explicit Painting(Clip c = {25, kScreenColumns}, int terminalRows = 0, int terminalColumns = 0,
                    Charset charset = Charset::Utf8)
      : view(25, charset),
        clip(c),
        model(terminalRows ? terminalRows : c.rows, terminalColumns ? terminalColumns : c.columns,
              charset) {}

  std::string Render(const ScreenGrid& grid, Position cursor) {
    std::string bytes = RenderChanges(grid, cursor, view, clip);
    EXPECT_TRUE(model.Apply(bytes));
    return bytes;
  }

  // The model shows every cell of the grid that the program drew, within
  // the clip, and the cursor where asked.
  ::testing::AssertionResult Shows(const ScreenGrid& grid, Position cursor) const {
    for (int r = 0; r < clip.rows; ++r) {
      for (int c = 0; c < clip.columns; ++c) {
        unsigned char wanted = ShownAs(view.charset, grid.At(r, c).code);
        if (grid.At(r, c).known && model.At(r, c) != wanted) {
          return ::testing::AssertionFailure() << "cell " << r << "," << c << " shows "
                                               << int(model.At(r, c)) << " for " << int(wanted);
        }
      }
    }
    if (model.Cursor() != cursor) {
      return ::testing::AssertionFailure()
             << "cursor at " << model.Cursor().row << "," << model.Cursor().column;
    }
    return ::testing::AssertionSuccess();
  }

  // No cell was changed that is outside the clip or that the program did
  // not draw.
  ::testing::AssertionResult TouchedOnlyItsOwn(const ScreenGrid& grid, int rows,
                                               int columns) const {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        bool own = r < clip.rows && c < clip.columns && grid.At(r, c).known;
        if (!own && model.Touched(r, c)) {
          return ::testing::AssertionFailure() << "cell " << r << "," << c << " was changed";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  TerminalView view;
  Clip clip;
  ModelTerminal model;
};

ScreenGrid GridOf(const std::vector<std::string>& lines, int rows = 25) {
  ScreenGrid grid(rows);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      grid.Put(static_cast<int>(r), static_cast<int>(c), static_cast<std::uint8_t>(lines[r][c]),
               kDefaultAttribute);
    }
  }
  return grid;
}

const std::vector<std::string>& kMenu = kMenuScreen;
constexpr Position kPromptCursor{14, 61};

// A run of glyphs is drawn up to its row's end, 0 as a blank, and counts
// the cells it makes known; a run off the grid draws nothing.
TEST(ScreenGrid, ARunIsDrawnUpToItsRowsEndAndCountsTheCellsItMakesKnown) {
  ScreenGrid grid(2, kUnknownCell);
  grid.ClearChanges();
  grid.PutRun(0, 76, std::string("ab\0cdef", 7), kDefaultAttribute);
  const std::string tail = {
      static_cast<char>(grid.At(0, 76).code), static_cast<char>(grid.At(0, 77).code),
      static_cast<char>(grid.At(0, 78).code), static_cast<char>(grid.At(0, 79).code)};
  EXPECT_EQ(tail, "ab c");
  EXPECT_TRUE(grid.At(0, 79).known);
  EXPECT_FALSE(grid.At(0, 75).known);
  EXPECT_FALSE(grid.At(1, 0).known) << "nothing spills onto the next row";
  EXPECT_TRUE(grid.RowChanged(0));
  EXPECT_FALSE(grid.RowChanged(1));
  grid.PutRun(0, 0, std::string(76, 'x'), kDefaultAttribute);
  EXPECT_FALSE(grid.AllKnown()) << "the second row is still unknown";
  for (const Position off : {Position{2, 0}, Position{-1, 0}, Position{1, 80}, Position{1, -1}}) {
    grid.PutRun(off.row, off.column, "z", kDefaultAttribute);
    EXPECT_FALSE(grid.RowChanged(1)) << off.row << "," << off.column;
  }
  grid.PutRun(1, 0, std::string(100, 'y'), kDefaultAttribute);
  EXPECT_TRUE(grid.AllKnown());
  EXPECT_EQ(grid.At(1, 79).code, 'y');
}

TEST(TerminalOutput, TheFirstDrawingSetsTheColoursAndClearsWhatAnotherProgramLeft) {
  Painting p;
  ScreenGrid menu = GridOf(kMenu);
  std::string bytes = p.Render(menu, kPromptCursor);
  EXPECT_EQ(bytes.rfind("\x1b[m\x1b[H\x1b[J", 0), 0u) << bytes;
  EXPECT_TRUE(p.Shows(menu, kPromptCursor));
  EXPECT_EQ(p.Render(menu, kPromptCursor), "");  // nothing changed: nothing sent
}

TEST(TerminalOutput, OneChangedCellSendsAMotionAndTheCell) {
  Painting p;
  ScreenGrid menu = GridOf(kMenu);
  p.Render(menu, kPromptCursor);
  menu.Put(9, 40, 'X', kDefaultAttribute);
  EXPECT_EQ(p.Render(menu, kPromptCursor), "\x1b[10;41HX\x1b[15;62H");
  EXPECT_TRUE(p.Shows(menu, kPromptCursor));
}

struct Change {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
  Position cursor;
  std::string bytes;    // exactly what goes to the terminal for `after`
  Position from{0, 0};  // the cursor after `before`
};

TEST(TerminalOutput, PicksTheCheapestWayToEachChange) {
  const std::string full(80, 'x');
  const Change changes[] = {
      {"tail of a line erased", {"ab" + std::string(58, 'x')}, {"ab"}, {0, 0}, "ab\x1b[K\r"},
      {"a tail of one cell written blank", {"abc"}, {"ab"}, {0, 0}, "ab \r"},
      {"a tail of as many cells as its erase takes erased",
       {"abxxxxx"},
       {"ab"},
       {0, 0},
       "ab\x1b[K\r"},
      {"short gap written over", {"a  b"}, {"x  y"}, {0, 0}, "x  y\r"},
      {"long gap skipped",
       {"a" + std::string(20, ' ') + "b"},
       {"x" + std::string(20, ' ') + "y"},
       {0, 0},
       "x\x1b[20Cy\r"},
      {"screen erased below", std::vector<std::string>(25, full), {}, {0, 0}, "\x1b[J"},
      {"erased from the first change", {"", "abc", "def"}, {"", "aXY"}, {1, 3}, "\na\x1b[JXY"},
      {"next row by line feed", {}, {"", "z"}, {1, 1}, "\nz"},
      {"last column leaves the cursor unplaced",
       {},
       {std::string(79, ' ') + "E", "F"},
       {1, 1},
       "\x1b[79CE\x1b[2HF"},
      {"byte 0 is a blank", {"abc"}, {std::string("a\0c", 3)}, {0, 0}, "a \r"},
      {"control bytes are glyphs",
       {},
       {"\x07\x0a\x0d\x1b"},
       {0, 4},
       "\xE2\x80\xA2\xE2\x97\x99\xE2\x99\xAA\xE2\x86\x90"},
      {"cursor to a column by its number",
       {std::string(60, 'x'), std::string(60, 'y')},
       {std::string(60, 'x'), std::string(60, 'y')},
       {1, 7},
       "\n\x1b[8G",
       {0, 59}},
      {"cursor down by writing blanks again", {"abc"}, {"abc"}, {1, 2}, "\n  "},
  };
  for (const Change& c : changes) {
    Painting p;
    ScreenGrid before = GridOf(c.before);
    p.Render(before, c.from);
    ScreenGrid after = GridOf(c.after);
    EXPECT_EQ(p.Render(after, c.cursor), c.bytes) << c.name;
    EXPECT_TRUE(p.Shows(after, c.cursor)) << c.name;
  }
}

TEST(TerminalOutput, EveryAttributeIsDrawnInTheDefaultColours) {
  Painting p;
  ScreenGrid grid(25);
  grid.Put(0, 0, 'A', 0x1F);
  grid.Put(0, 1, 'B', 0x4E);
  EXPECT_EQ(p.Render(grid, {0, 2}), "\x1b[m\x1b[H\x1b[JAB");
  EXPECT_TRUE(p.Shows(grid, {0, 2}));
}

TEST(TerminalOutput, EachCharacterSetSendsItsOwnBytes) {
  struct Row {
    const char* name;
    Charset charset;
    std::string bytes;  // for the glyphs of 0x41, 0x01, 0x82, 0xC9 and 0xCD
  };
  const Row rows[] = {
      {"UTF-8", Charset::Utf8, "A\xE2\x98\xBA\xC3\xA9\xE2\x95\x94\xE2\x95\x90"},
      {"the code page's bytes, control codes as ASCII", Charset::Cp437, "Ao\x82\xC9\xCD"},
      {"ASCII", Charset::Ascii, "Aoe+-"},
  };
  for (const Row& r : rows) {
    Painting p({25, kScreenColumns}, 0, 0, r.charset);
    p.Render(ScreenGrid(25), {0, 0});
    ScreenGrid grid = GridOf({"A\x01\x82\xC9\xCD"});
    EXPECT_EQ(p.Render(grid, {0, 5}), r.bytes) << r.name;
    EXPECT_TRUE(p.Shows(grid, {0, 5})) << r.name;
  }
}

// Random screens, each drawn over the last; some cells the program has not
// drawn. Whatever the diff chooses, the terminal ends up showing the grid
// and has changed nothing else.
ScreenGrid RandomGrid(std::mt19937& rng, int rows, bool withUnknown) {
  ScreenGrid grid(rows);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> column(0, kScreenColumns - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int r = 0; r < rows; ++r) {
    if (percent(rng) < 30) continue;  // a blank row
    int from = column(rng);
    int to = column(rng);
    for (int c = std::min(from, to); c <= std::max(from, to); ++c) {
      int kind = percent(rng);
      std::uint8_t code = kind < 60   ? static_cast<std::uint8_t>('a' + kind % 26)
                          : kind < 75 ? ' '
                                      : static_cast<std::uint8_t>(byte(rng));
      grid.Put(r, c, code, kDefaultAttribute);
      if (withUnknown && kind >= 97) grid.Set(r, c, kUnknownCell);
    }
  }
  return grid;
}

struct Terminal {
  const char* name;
  Clip clip;
  int rows, columns;  // the terminal's own size
  bool withUnknown;
};

TEST(TerminalOutput, AnySequenceOfScreensEndsShowingTheLastAndTouchesNothingElse) {
  const Terminal terminals[] = {
      {"the window's size", {25, 80, true, true}, 25, 80, false},
      {"cells not drawn by the program", {25, 80, true, true}, 25, 80, true},
      {"larger than the window", {25, 80, false, false}, 30, 100, true},
      {"wider only", {25, 80, false, true}, 25, 90, false},
      {"taller only", {25, 80, true, false}, 40, 80, false},
      {"smaller than the window", {20, 60, true, true}, 20, 60, false},
  };
  for (const Terminal& t : terminals) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
      std::mt19937 rng(seed);
      Painting p(t.clip, t.rows, t.columns);
      std::uniform_int_distribution<int> row(0, t.clip.rows - 1);
      std::uniform_int_distribution<int> column(0, t.clip.columns - 1);
      for (int step = 0; step < 6; ++step) {
        ScreenGrid grid = RandomGrid(rng, 25, t.withUnknown);
        Position cursor{row(rng), column(rng)};
        p.Render(grid, cursor);
        ASSERT_TRUE(p.Shows(grid, cursor)) << t.name << ", seed " << seed << " step " << step;
        if (!t.withUnknown) {
          ASSERT_TRUE(p.TouchedOnlyItsOwn(grid, t.rows, t.columns))
              << t.name << ", seed " << seed << " step " << step;
        }
      }
    }
  }
}

// The painter keeps what it works on from frame to frame (the erases it
// tries, the rows' starts): nothing one terminal's frame leaves there may
// reach another's. Two terminals of different sizes and character sets are
// painted in turn, full screens and nearly blank ones, so that erases are
// tried on both.
TEST(TerminalOutput, TerminalsPaintedInTurnEachShowTheirOwnScreen) {
  struct Turn {
    const char* name;
    Painting painting;
  };
  Turn turns[] = {{"80 by 25, UTF-8", Painting({25, 80, true, true})},
                  {"60 by 20, ASCII", Painting({20, 60, true, true}, 20, 60, Charset::Ascii)},
                  {"80 by 25, code page", Painting({25, 80, true, true}, 25, 80, Charset::Cp437)}};
  std::mt19937 rng(11);
  for (int step = 0; step < 60; ++step) {
    for (Turn& turn : turns) {
      const ScreenGrid grid =
          step % 3 == 0 ? RandomGrid(rng, 25, false)
                        : GridOf({"", "Change this BULLETIN", std::string(1 + step % 7, 'x')});
      const Position cursor{step % 5, step % 40};
      turn.painting.Render(grid, cursor);
      ASSERT_TRUE(turn.painting.Shows(grid, cursor)) << turn.name << ", step " << step;
    }
  }
}

TEST(TerminalOutput, ACursorBeyondTheClipStaysAtItsEdge) {
  Painting p({20, 60});
  ScreenGrid grid = GridOf(kMenu);
  p.Render(grid, {24, 79});
  EXPECT_TRUE(p.Shows(grid, {19, 59}));
}

TEST(TerminalOutput, ACellTheProgramHasNotDrawnStaysAsTheTerminalShowsIt) {
  Painting p;
  ScreenGrid grid(25, kUnknownCell);
  for (int c = 0; c < 5; ++c) grid.Put(2, 10 + c, 'a', kDefaultAttribute);
  p.Render(grid, {2, 15});
  EXPECT_TRUE(p.Shows(grid, {2, 15}));
  EXPECT_TRUE(p.TouchedOnlyItsOwn(grid, 25, 80));
  EXPECT_EQ(p.model.At(0, 0), '?');
}

// Two changes with a cell between them that the program has not drawn:
// writing the gap again would be the shortest way from one to the other,
// but the gap is the terminal's, so a motion passes it.
TEST(TerminalOutput, AnUndrawnCellBetweenTwoChangesIsPassedNotWritten) {
  Painting p;
  ScreenGrid grid(25, kUnknownCell);
  grid.Put(3, 10, 'a', kDefaultAttribute);
  grid.Put(3, 12, 'b', kDefaultAttribute);
  EXPECT_EQ(p.Render(grid, {3, 13}), "\x1b[m\x1b[4;11Ha\x1b[Cb");
  EXPECT_TRUE(p.Shows(grid, {3, 13}));
  EXPECT_TRUE(p.TouchedOnlyItsOwn(grid, 25, 80));
  EXPECT_EQ(p.model.At(3, 11), '?');
  // Drawn, the same gap is written again: one byte for a motion's three.
  grid.Put(3, 11, 'x', kDefaultAttribute);
  grid.Put(3, 10, 'c', kDefaultAttribute);
  grid.Put(3, 12, 'd', kDefaultAttribute);
  EXPECT_EQ(p.Render(grid, {3, 13}), "\b\b\bcxd");
  EXPECT_TRUE(p.Shows(grid, {3, 13}));
}

// The window blanked on terminals of other sizes: the cheap erases only
// where the terminal's edge is the window's.
TEST(TerminalOutput, ABlankWindowIsErasedWithinItsEdges) {
  struct Row {
    const char* name;
    Terminal terminal;
    std::vector<std::string> mayContain;  // sequences it may use
    std::vector<std::string> mayNot;
  };
  const Row rows[] = {
      {"80 by 25", {"", {25, 80, true, true}, 25, 80, false}, {"\x1b[J"}, {}},
      {"wider", {"", {25, 80, false, true}, 25, 100, false}, {"X"}, {"\x1b[J", "\x1b[K"}},
      {"taller", {"", {25, 80, true, false}, 40, 80, false}, {"\x1b[K"}, {"\x1b[J"}},
  };
  for (const Row& r : rows) {
    const Terminal& t = r.terminal;
    Painting p(t.clip, t.rows, t.columns);
    ScreenGrid blank(25);
    std::string bytes = p.Render(blank, {0, 0});
    EXPECT_TRUE(p.Shows(blank, {0, 0})) << r.name;
    EXPECT_TRUE(p.TouchedOnlyItsOwn(blank, t.rows, t.columns)) << r.name;
    for (const std::string& s : r.mayContain) EXPECT_NE(bytes.find(s), std::string::npos) << r.name;
    for (const std::string& s : r.mayNot) EXPECT_EQ(bytes.find(s), std::string::npos) << r.name;
    EXPECT_LE(bytes.size(), 200u) << r.name;
  }
}

TEST(TerminalOutput, AScrollOfTheWholeTerminalIsTheTerminalsOwn) {
  Painting p;
  ScreenGrid grid = GridOf(kMenu);
  p.Render(grid, kPromptCursor);
  grid.ScrollUp(2, kDefaultAttribute, 25);
  grid.Put(24, 0, 'z', kDefaultAttribute);
  std::string bytes = ScrollTerminal(p.view, 2, p.clip);
  EXPECT_EQ(bytes, "\x1b[10B\n\n");  // to the last row, two line feeds
  bytes += RenderChanges(grid, {24, 1}, p.view, p.clip);
  EXPECT_TRUE(p.model.Apply(bytes));
  EXPECT_TRUE(p.Shows(grid, {24, 1}));
  EXPECT_LT(bytes.size(), 20u) << bytes;
  // Where the terminal has rows below the window, or columns beside it,
  // its own scroll would move them too.
  for (Clip other : {Clip{25, 80, true, false}, Clip{25, 80, false, true}}) {
    TerminalView view(25);
    EXPECT_EQ(ScrollTerminal(view, 1, other), "");
  }
}

// Given the grid that is wanted, the rows that come in at the bottom are
// painted as they come: the screen ends as wanted, in fewer bytes than
// the line feeds followed by a motion back up to each row.
TEST(TerminalOutput, AScrollPaintsTheRowsThatComeInAsTheyCome) {
  struct Row {
    const char* name;
    int lines;
    std::vector<std::string> incoming;  // the last rows after the scroll
  };
  const Row rows[] = {
      {"one row", 1, {"------> "}},
      {"a prompt block",
       5,
       {"", "", "   Name of your BBS", "       [-----------]", "Enter = Lantern Harbor"}},
      {"a row to the last column", 2, {std::string(80, 'x'), "y"}},
      {"blank rows only", 3, {"", "", ""}},
  };
  for (const Row& row : rows) {
    std::size_t sizes[2] = {0, 0};
    for (bool painting : {false, true}) {
      Painting p;
      ScreenGrid grid = GridOf(kMenu);
      p.Render(grid, kPromptCursor);
      grid.ScrollUp(row.lines, kDefaultAttribute, 25);
      for (std::size_t i = 0; i < row.incoming.size(); ++i) {
        const int r = 25 - static_cast<int>(row.incoming.size()) + static_cast<int>(i);
        for (std::size_t c = 0; c < row.incoming[i].size(); ++c) {
          grid.Put(r, static_cast<int>(c), static_cast<std::uint8_t>(row.incoming[i][c]),
                   kDefaultAttribute);
        }
      }
      const Position cursor{24, 8};
      std::string bytes = ScrollTerminal(p.view, row.lines, p.clip, painting ? &grid : nullptr);
      bytes += RenderChanges(grid, cursor, p.view, p.clip);
      EXPECT_TRUE(p.model.Apply(bytes)) << row.name;
      EXPECT_TRUE(p.Shows(grid, cursor)) << row.name << (painting ? ", painted" : ", line feeds");
      sizes[painting ? 1 : 0] = bytes.size();
    }
    EXPECT_LE(sizes[1], sizes[0]) << row.name;
  }
}

TEST(TerminalOutput, AForgottenTerminalIsPaintedWhole) {
  Painting p;
  ScreenGrid menu = GridOf(kMenu);
  p.Render(menu, kPromptCursor);
  ForgetTerminal(p.view);
  // Whatever another program did meanwhile, the menu stands again.
  p.model.Scribble();
  p.Render(menu, kPromptCursor);
  EXPECT_TRUE(p.Shows(menu, kPromptCursor));
}

// A view in step compares only the rows with a changed mark: after any
// edits of the grid (cells, filled rows, a row set at once, scrolls that
// the terminal makes too, scrolls it cannot), its frames are byte for byte
// those of a view that compares every row.
TEST(TerminalOutput, TheChangedMarksLeaveTheFramesAsAFullComparisonMakesThem) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 9), row(0, 24), column(0, 79), letter('a', 'z');
    Painting marked;
    ScreenGrid grid = RandomGrid(rng, 25, false);
    marked.Render(grid, {0, 0});
    grid.ClearChanges();
    for (int step = 0; step < 30; ++step) {
      TerminalView full = marked.view;
      full.inStep = false;
      std::string bytes;
      const int k = kind(rng);
      if (k <= 4) {
        for (int i = 0; i <= k; ++i) {
          grid.Put(row(rng), column(rng), static_cast<std::uint8_t>(letter(rng)), 7);
        }
      } else if (k == 5) {
        const int from = row(rng);
        grid.FillRows(from, from + 2, kBlankCell);
      } else if (k == 6) {
        grid.SetRow(row(rng), RandomGrid(rng, 1, false).RowCells(0));
      } else {
        const int lines = k == 9 ? 30 : k - 6;  // 30: more than the terminal can scroll
        grid.ScrollUp(lines, kDefaultAttribute, 25);
        grid.Put(24, column(rng), 'z', kDefaultAttribute);
        bytes = ScrollTerminal(marked.view, lines, marked.clip, &grid);
        ScrollTerminal(full, lines, marked.clip, &grid);
      }
      const Position cursor{row(rng), column(rng)};
      TerminalView fullAfter = full;
      const std::string expected = bytes + RenderChanges(grid, cursor, fullAfter, marked.clip);
      ASSERT_TRUE(marked.model.Apply(bytes)) << "seed " << seed << " step " << step;
      bytes += marked.Render(grid, cursor);
      grid.ClearChanges();
      ASSERT_EQ(bytes, expected) << "seed " << seed << " step " << step << " kind " << k;
      ASSERT_TRUE(marked.Shows(grid, cursor)) << "seed " << seed << " step " << step;
    }
  }
}

std::size_t PlainMenuBytes() {
  std::size_t plain = 0;
  for (std::size_t i = 0; i + 1 < kMenu.size(); ++i) plain += kMenu[i].size() + 2;
  return plain + kMenu.back().size();
}

TEST(TerminalOutput, MenuTakesNoMoreBytesThanItsPlainText) {
  struct Case {
    const char* name;
    bool screenFullBefore;
  };
  for (Case c : {Case{"on a fresh terminal", false}, Case{"over a full screen", true}}) {
    DiffingConsole console;
    ConsoleFiles files(console);
    Context ctx(console, files);
    ModelTerminal model(25);
    StartUp(ctx);
    if (c.screenFullBefore) {
      for (int r = 0; r < 25; ++r) Write(ctx, std::string(80, '#'));
    }
    EXPECT_TRUE(model.Apply(console.TakeSent())) << c.name;
    ShowMainMenu(ctx);
    Write(ctx, kMenu.back());
    console.Send();
    const std::string menu = console.TakeSent();
    EXPECT_TRUE(model.Apply(menu)) << c.name;
    EXPECT_LE(menu.size(), PlainMenuBytes()) << c.name;
    for (int r = 0; r < 25; ++r) {
      for (int col = 0; col < kScreenColumns; ++col) {
        ASSERT_EQ(model.At(r, col), console.Cell(r + 1, col + 1)) << c.name;
      }
    }
    EXPECT_EQ(model.Cursor(), kPromptCursor) << c.name;
  }
}

// The row of a model terminal as text, trailing blanks dropped.
std::string ModelRow(const ModelTerminal& model, int row) {
  std::string text;
  for (int c = 0; c < kScreenColumns; ++c) text += static_cast<char>(model.At(row, c));
  return text.erase(text.find_last_not_of(' ') + 1);
}

// Each key of the line editor reaches the terminal as one frame, sent when
// the editor waits for the next key, and every frame leaves the line whole:
// the echo and the blanking of what a shorter line left behind go out
// together, so the terminal never shows the line half redrawn.
TEST(TerminalOutput, EachKeyOfTheLineEditorIsOneWholeFrame) {
  struct Step {
    const char* name;
    const char* row;  // row 1 once the frame is on the terminal
    int column;       // the cursor's, 0-based
    KeyStroke key;
  };
  const KeyStroke left{0, 0x4B}, home{0, 0x47}, del{0, 0x53};
  const Step steps[] = {
      {"a", "> a", 3, {'a', 0}},
      {"b", "> ab", 4, {'b', 0}},
      {"c", "> abc", 5, {'c', 0}},
      {"d", "> abcd", 6, {'d', 0}},
      {"Left", "> abcd", 5, left},
      {"Left again", "> abcd", 4, left},
      {"Backspace in the middle", "> acd", 3, {8, 0}},
      {"X inserted", "> aXcd", 4, {'X', 0}},
      {"Home", "> aXcd", 2, home},
      {"Delete at the start", "> Xcd", 2, del},
      {"ESC empties the line", ">", 2, {27, 0}},
      {"o", "> o", 3, {'o', 0}},
  };
  DiffingConsole console;
  ConsoleFiles files(console);
  Context ctx(console, files);
  InitScreenDriver(ctx);
  for (const Step& step : steps) console.PressKey(step.key.charCode, step.key.scanCode);
  console.PressKey(13, 0x1C);
  AskAnswer(ctx, "> ");
  EXPECT_EQ(ctx.state.Answer.Str(), "o");
  // The prompt's frame, then one for each key before ENTER (whose own is
  // sent at the next wait).
  const std::vector<std::string> frames = console.TakeFrames();
  ASSERT_EQ(frames.size(), std::size(steps) + 1);
  ModelTerminal model(25);
  ASSERT_TRUE(model.Apply(frames[0]));
  EXPECT_EQ(ModelRow(model, 0), ">");
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    ASSERT_TRUE(model.Apply(frames[i + 1])) << step.name;
    EXPECT_EQ(ModelRow(model, 0), step.row) << step.name;
    EXPECT_EQ(model.Cursor(), (Position{0, step.column})) << step.name;
  }
}

}  // namespace
