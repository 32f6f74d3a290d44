// The terminal backend itself on a pseudo-terminal, run by a child of the
// test: the glyphs of every byte, keys as they come from a real terminal,
// and Ctrl-C and signals in each kind of wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/pause.h"
#include "platform/dos_files/linux_files.h"
#include "platform/terminal/terminal.h"
#include "pty_session.h"
#include "support/row_names.h"
#include "text/cp437.h"

namespace {

constexpr int kGlyphRows[4] = {3, 5, 7, 9};  // 64 glyphs on each

// Draws every byte 0 to 255, then waits for a key.
int DrawEveryGlyph() {
  std::string error;
  std::unique_ptr<TerminalPlatform> t = TerminalPlatform::Open(error);
  if (!t) return 2;
  for (int code = 0; code < 256; ++code) {
    t->SetCursorPosition({kGlyphRows[code / 64] - 1, code % 64});
    t->WriteGlyph(static_cast<std::uint8_t>(code), 7);
  }
  t->SetCursorPosition({11, 0});
  try {
    t->WaitForKey();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  t->Shutdown();
  return 0;
}

TEST(Backend, DrawsEveryByteAsItsGlyphInDefaultColours) {
  PtyOptions options;
  options.childMain = DrawEveryGlyph;
  PtySession s(options);
  // Every glyph in its cell and the cursor below them, all at once.
  ASSERT_TRUE(s.WaitForScreenThat("the 256 glyphs with the cursor at 12,1", [&] {
    for (int code = 0; code < 256; ++code) {
      const std::uint8_t byte = static_cast<std::uint8_t>(code);
      if (s.CellChar(kGlyphRows[code / 64], code % 64 + 1) != Cp437ToUnicode(byte)) return false;
    }
    return s.CursorRow() == 12 && s.CursorColumn() == 1;
  }));
  for (int code = 0; code < 256; ++code) {
    int row = kGlyphRows[code / 64];
    int column = code % 64 + 1;
    EXPECT_EQ(s.CellChar(row, column), Cp437ToUnicode(static_cast<std::uint8_t>(code))) << code;
    EXPECT_TRUE(s.CellHasDefaultColours(row, column)) << code;
  }
  // Nothing moved: the rows between and the columns beside stay blank.
  for (int row : {1, 2, 4, 6, 8, 10, 11}) EXPECT_EQ(s.Row(row), "") << "row " << row;
  for (int row : kGlyphRows) {
    for (int column = 65; column <= 80; ++column) EXPECT_EQ(s.CellChar(row, column), U' ') << row;
  }
  EXPECT_EQ(s.UnknownSequences(), 0);
  EXPECT_EQ(ForeignControls(s.Output()), std::vector<std::string>{});
  EXPECT_EQ(s.Bells(), 0);
  s.Send("x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// Writes a text at the start of a row (0-based) and sends it.
void WriteText(TerminalPlatform& t, int row, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    t.SetCursorPosition({row, static_cast<int>(i)});
    t.WriteGlyph(static_cast<std::uint8_t>(text[i]), 7);
  }
  t.SetCursorPosition({row, static_cast<int>(text.size())});
}

// Shows each key stroke as "char scan" in hexadecimal, a row each, until q;
// "ready" on the last row says that raw mode is on.
int EchoKeys() {
  std::string error;
  std::unique_ptr<TerminalPlatform> t = TerminalPlatform::Open(error);
  if (!t) return 2;
  WriteText(*t, 24, "ready");
  try {
    for (int row = 0;; ++row) {
      KeyStroke k = t->WaitForKey();
      char text[16];
      (void)std::snprintf(text, sizeof text, "%02X %02X", k.charCode, k.scanCode);
      WriteText(*t, row, text);
      if (k.charCode == 'q') break;
    }
  } catch (const ProgramExit& e) {
    return e.status;
  }
  t->Shutdown();
  return 0;
}

TEST(Backend, KeysFromTheTerminalArriveAsKeyStrokes) {
  struct Key {
    const char* name;
    std::string bytes;
    const char* shown;
  };
  const Key keys[] = {
      {"letter", "a", "61 1E"},
      {"ENTER", "\r", "0D 1C"},
      {"Backspace", "\x7f", "08 0E"},
      {"lone ESC", "\x1b", "1B 01"},
      {"Up", "\x1b[A", "00 48"},
      {"F1", "\x1bOP", "00 3B"},
      {"F10", "\x1b[21~", "00 44"},
      {"PgDn", "\x1b[6~", "00 51"},
      {"Ctrl+Right", "\x1b[1;5C", "00 74"},
      {"e acute", "\xC3\xA9", "82 00"},
      {"unknown sequence, then b", "\x1b[99~b", "62 30"},
  };
  PtyOptions options;
  options.childMain = EchoKeys;
  PtySession s(options);
  ASSERT_TRUE(s.WaitForText("ready"));
  int row = 1;
  for (const Key& k : keys) {
    s.Send(k.bytes);
    EXPECT_TRUE(s.WaitForScreen({.rows = {{row, k.shown}}, .row = row, .column = 6})) << k.name;
    ++row;
  }
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// Waits in one of the backend's waits; "waiting" on the screen says so.
int WaitIn(const char* kind) {
  std::string error;
  std::unique_ptr<TerminalPlatform> t = TerminalPlatform::Open(error);
  if (!t) return 2;
  int fds[2];
  if (pipe(fds) != 0 || dup2(fds[0], STDIN_FILENO) < 0) return 3;  // input that never comes
  WriteText(*t, 0, "waiting");
  try {
    std::string wait = kind;
    if (wait == "key") t->WaitForKey();
    if (wait == "poll") {
      while (!t->KeyWaiting()) {
      }
    }
    if (wait == "pause") {
      for (;;) t->IdleUntil(86399990);  // a pause to just before midnight
    }
    if (wait == "stdin") t->ReadStdinByte();
  } catch (const ProgramExit& e) {
    t->Shutdown();
    return e.status;
  }
  t->Shutdown();
  return 0;
}

auto Waits() {
  struct Case {
    const char* wait;
    const char* by;
    int status;
  };
  return std::vector<Case>{
      {"key", "Ctrl-C", 255},   {"poll", "Ctrl-C", 255},  {"pause", "Ctrl-C", 255},
      {"stdin", "Ctrl-C", 255}, {"key", "SIGTERM", 143},  {"pause", "SIGTERM", 143},
      {"stdin", "SIGHUP", 129}, {"poll", "SIGTERM", 143},
  };
}

using BackendWait = RowTest<decltype(Waits())::value_type>;

TEST_P(BackendWait, CtrlCAndSignalsEndEveryKindOfWait) {
  PtyOptions options;
  options.childMain = [this] { return WaitIn(row.wait); };
  PtySession s(options);
  ASSERT_TRUE(s.WaitForText("waiting")) << row.wait << " " << row.by;
  if (std::string(row.by) == "Ctrl-C") {
    s.Send(pty_keys::kCtrlC);
  } else {
    s.Signal(std::string(row.by) == "SIGTERM" ? SIGTERM : SIGHUP);
  }
  EXPECT_EQ(s.WaitForExit(), row.status) << row.wait << " " << row.by;
  EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << row.wait << " " << row.by;
}

INSTANTIATE_TEST_SUITE_P(Backend, BackendWait, ::testing::ValuesIn(Waits()),
                         [](const ::testing::TestParamInfo<BackendWait::ParamType>& info) {
                           return RowName(std::string(info.param.wait) + " " + info.param.by);
                         });

// A pause on the real clock, the platform sleeping to its target: 0 when
// it ended strictly past the target (or at midnight).
int PauseOnTheRealClock() {
  std::string error;
  std::unique_ptr<TerminalPlatform> t = TerminalPlatform::Open(error);
  if (!t) return 2;
  LinuxFiles files([&t](std::string_view name) { return t->GetEnv(name); });
  Context ctx(*t, files);
  const std::int32_t start = MillisOfDay(ctx);
  PauseMillis(ctx, 300);
  const std::int32_t end = MillisOfDay(ctx);
  t->Shutdown();
  return end > start + 300 || end < start ? 0 : 1;
}

TEST(Backend, APauseEndsPastItsTargetOnTheRealClock) {
  PtyOptions options;
  options.childMain = PauseOnTheRealClock;
  PtySession s(options);
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
