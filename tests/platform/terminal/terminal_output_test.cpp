#include "platform/terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/prompts.h"
#include "platform/terminal/cp437.h"
#include "platform/virtual/console_files.h"
#include "platform/virtual/virtual_console.h"
#include "support/menu_screen.h"

namespace {

// A terminal of the test's own that knows exactly the sequences the
// backend may send and refuses everything else: a control byte that is
// not a motion, an unknown sequence, a scroll, a glyph outside the code
// page, a cursor off the screen.
class ModelTerminal {
 public:
  ModelTerminal(int rows, int columns = kScreenColumns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  ::testing::AssertionResult Apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      std::string fault = Step(bytes, i);
      if (!fault.empty()) return ::testing::AssertionFailure() << fault << " at byte " << i;
    }
    return ::testing::AssertionSuccess();
  }
  const Cell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  Position Cursor() const { return {row_, column_}; }

 private:
  Cell& Mutable(int row, int column) {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }

  std::string Step(std::string_view b, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x1B) return Sequence(b, i);
    ++i;
    if (c == '\r') return Move(row_, 0);
    if (c == '\n') return row_ + 1 >= rows_ ? "line feed scrolls" : Move(row_ + 1, column_);
    if (c == '\b') return Move(row_, column_ > 0 ? column_ - 1 : 0);
    if (c < 0x20 || c == 0x7F) return "control byte " + std::to_string(c);
    return Glyph(b, i - 1, i);
  }

  std::string Glyph(std::string_view b, std::size_t start, std::size_t& i) {
    unsigned char lead = static_cast<unsigned char>(b[start]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    if (start + length > b.size()) return "torn glyph";
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1Fu : lead & 0x0Fu;
    for (std::size_t k = 1; k < length; ++k)
      c = c << 6 | (static_cast<unsigned char>(b[start + k]) & 0x3Fu);
    i = start + length;
    std::optional<std::uint8_t> code = UnicodeToCp437(c);
    if (!code) return "glyph outside the code page";
    if (pendingWrap_) {
      if (row_ + 1 >= rows_) return "wrap scrolls";
      row_++;
      column_ = 0;
      pendingWrap_ = false;
    }
    Mutable(row_, column_) = Cell{*code, attribute_, true};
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
    switch (final) {
      case 'H': return p.size() > 2 ? "CUP parameters" : Move(n(0) - 1, n(1) - 1);
      case 'A': return Move(row_ - n(0), column_);
      case 'B': return Move(row_ + n(0), column_);
      case 'C': return Move(row_, column_ + n(0));
      case 'D': return Move(row_, column_ - n(0));
      case 'K': return p[0] > 0 ? "EL parameter" : Erase(row_, column_, row_ + 1);
      case 'J':
        if (p[0] == 2) return Erase(0, 0, rows_);
        return p[0] > 0 ? "ED parameter" : Erase(row_, column_, rows_);
      case 'm': return Colours(p);
      default: return std::string("unknown sequence ") + final;
    }
  }

  // Erases in the current colours, as terminals do: the backend must have
  // put the default ones back first.
  std::string Erase(int row, int column, int endRow) {
    for (int r = row; r < endRow; ++r) {
      for (int c = (r == row ? column : 0); c < columns_; ++c) {
        Mutable(r, c) = Cell{' ', attribute_, true};
      }
    }
    pendingWrap_ = false;
    return {};
  }

  std::string Colours(const std::vector<int>& p) {
    static const int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour to PC colour
    if (p.size() == 1 && p[0] <= 0) {
      attribute_ = kDefaultAttribute;
      return {};
    }
    bool blink = p.size() == 3 && p[2] == 5;
    if (p.size() != 2 && !blink) return "SGR parameters";
    int fg = p[0];
    int bg = p[1];
    bool bright = fg >= 90;
    if (bright) fg -= 60;
    if (fg < 30 || fg > 37 || bg < 40 || bg > 47) return "SGR colours";
    attribute_ = static_cast<std::uint8_t>((blink ? 0x80 : 0) | kPc[bg - 40] << 4 |
                                           (bright ? 8 : 0) | kPc[fg - 30]);
    return {};
  }

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
  std::uint8_t attribute_ = kDefaultAttribute;
};

// The diff against a model terminal that starts as the backend leaves it.
struct Painting {
  explicit Painting(int rows = 25, Clip c = {25, kScreenColumns})
      : view(rows), clip(c), model(c.rows, c.columns) {
    EXPECT_TRUE(model.Apply(ClearTerminal(view, clip)));
  }

  std::string Render(const ScreenGrid& grid, Position cursor) {
    std::string bytes = RenderChanges(grid, cursor, view, clip);
    EXPECT_TRUE(model.Apply(bytes));
    return bytes;
  }

  // The model shows the grid within the clip, the cursor where asked.
  ::testing::AssertionResult Shows(const ScreenGrid& grid, Position cursor) const {
    for (int r = 0; r < clip.rows; ++r) {
      for (int c = 0; c < clip.columns; ++c) {
        if (model.At(r, c) != grid.At(r, c)) {
          return ::testing::AssertionFailure()
                 << "cell " << r << "," << c << " shows " << int(model.At(r, c).code) << "/"
                 << int(model.At(r, c).attribute) << " for " << int(grid.At(r, c).code) << "/"
                 << int(grid.At(r, c).attribute);
        }
      }
    }
    if (model.Cursor() != cursor) {
      return ::testing::AssertionFailure()
             << "cursor at " << model.Cursor().row << "," << model.Cursor().column;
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

TEST(TerminalOutput, DrawingTheSameGridTwiceSendsNothingTheSecondTime) {
  Painting p;
  ScreenGrid menu = GridOf(kMenu);
  EXPECT_FALSE(p.Render(menu, kPromptCursor).empty());
  EXPECT_EQ(p.Render(menu, kPromptCursor), "");
  EXPECT_TRUE(p.Shows(menu, kPromptCursor));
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
  std::string bytes;  // exactly what goes to the terminal for `after`
};

TEST(TerminalOutput, PicksTheCheapestWayToEachChange) {
  const std::string full(80, 'x');
  const Change changes[] = {
      {"tail of a line erased", {"ab" + std::string(58, 'x')}, {"ab"}, {0, 0}, "ab\x1b[K\r"},
      {"short gap written over", {"a  b"}, {"x  y"}, {0, 0}, "x  y\r"},
      {"long gap skipped",
       {"a" + std::string(20, ' ') + "b"},
       {"x" + std::string(20, ' ') + "y"},
       {0, 0},
       "x\x1b[20Cy\r"},
      {"screen erased below", std::vector<std::string>(25, full), {}, {0, 0}, "\x1b[J"},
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
      {"cursor moved alone", {"abc"}, {"abc"}, {1, 2}, "\n\x1b[2C"},
  };
  for (const Change& c : changes) {
    Painting p;
    ScreenGrid before = GridOf(c.before);
    p.Render(before, {0, 0});
    ScreenGrid after = GridOf(c.after);
    EXPECT_EQ(p.Render(after, c.cursor), c.bytes) << c.name;
    EXPECT_TRUE(p.Shows(after, c.cursor)) << c.name;
  }
}

TEST(TerminalOutput, OtherAttributesHaveColoursAndSevenTheDefaults) {
  Painting p;
  ScreenGrid grid(25);
  grid.Put(0, 0, 'A', 0x1F);  // bright white on blue
  EXPECT_EQ(p.Render(grid, {0, 1}), "\x1b[97;44mA");
  grid.Put(0, 1, 'B', kDefaultAttribute);
  EXPECT_EQ(p.Render(grid, {0, 2}), "\x1b[mB");
  // The erase of a tail puts the default colours back first.
  grid.Put(0, 0, 'C', 0x4E);
  p.Render(grid, {0, 1});
  EXPECT_TRUE(p.Shows(grid, {0, 1}));
  ScreenGrid blank(25);
  p.Render(blank, {0, 0});
  EXPECT_TRUE(p.Shows(blank, {0, 0}));
}

// Random screens, each drawn over the last: whatever the diff chooses, the
// terminal ends up showing the grid.
ScreenGrid RandomGrid(std::mt19937& rng, int rows) {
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
      grid.Put(r, c, code,
               percent(rng) < 90 ? kDefaultAttribute : static_cast<std::uint8_t>(byte(rng)));
    }
  }
  return grid;
}

TEST(TerminalOutput, AnySequenceOfScreensEndsShowingTheLast) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    Painting p;
    std::uniform_int_distribution<int> row(0, 24);
    std::uniform_int_distribution<int> column(0, kScreenColumns - 1);
    for (int step = 0; step < 6; ++step) {
      ScreenGrid grid = RandomGrid(rng, 25);
      Position cursor{row(rng), column(rng)};
      p.Render(grid, cursor);
      ASSERT_TRUE(p.Shows(grid, cursor)) << "seed " << seed << " step " << step;
    }
  }
}

TEST(TerminalOutput, NothingIsDrawnOutsideTheClip) {
  std::mt19937 rng(7);
  Painting p(25, {20, 60});
  for (int step = 0; step < 5; ++step) {
    ScreenGrid grid = RandomGrid(rng, 25);
    p.Render(grid, {24, 79});  // a cursor beyond the clip stays at its edge
    ASSERT_TRUE(p.Shows(grid, {19, 59})) << "step " << step;
  }
}

// The screen driver's own statements for the menu, drawn by the diff: the
// virtual console's grid is the shadow grid.
class DiffingConsole : public VirtualConsole {
 public:
  DiffingConsole() : view_(25), model_(25) {
    EXPECT_TRUE(model_.Apply(ClearTerminal(view_, clip_)));
  }
  void EndOfStatement() override {
    VirtualConsole::EndOfStatement();
    ScreenGrid grid(25);
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < kScreenColumns; ++c)
        grid.Put(r, c, Cell(r + 1, c + 1), kDefaultAttribute);
    }
    std::string bytes = RenderChanges(grid, {CursorRow() - 1, CursorColumn() - 1}, view_, clip_);
    EXPECT_TRUE(model_.Apply(bytes));
    sent_ += bytes.size();
  }
  std::size_t TakeSent() { return std::exchange(sent_, 0); }
  const ModelTerminal& Model() const { return model_; }

 private:
  TerminalView view_;
  Clip clip_{25, kScreenColumns};
  ModelTerminal model_;
  std::size_t sent_ = 0;
};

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
  for (Case c : {Case{"on a blank screen", false}, Case{"over a full screen", true}}) {
    DiffingConsole console;
    ConsoleFiles files(console);
    Context ctx(console, files);
    StartUp(ctx);
    if (c.screenFullBefore) {
      for (int r = 0; r < 25; ++r) Write(ctx, std::string(80, '#'));
    }
    console.TakeSent();
    ShowMainMenu(ctx);
    Write(ctx, kMenu.back());
    EXPECT_LE(console.TakeSent(), PlainMenuBytes()) << c.name;
    for (int r = 0; r < 25; ++r) {
      for (int col = 0; col < kScreenColumns; ++col) {
        ASSERT_EQ(console.Model().At(r, col).code, console.Cell(r + 1, col + 1)) << c.name;
      }
    }
    EXPECT_EQ(console.Model().Cursor(), kPromptCursor) << c.name;
  }
}

}  // namespace
