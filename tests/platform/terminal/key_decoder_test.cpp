/*
 * Checks how the key decoder turns terminal bytes into key strokes, refused characters and waiting
 * states. Most tests are tables: a fresh decoder is fed a row's bytes, possibly told that time ran
 * out, then emptied and compared with the expected list. The main table runs twice, once with
 * whole strings and once byte by byte, so a result may not depend on where reads split. The later
 * tests look at character sets, at what counts as unfinished input, and at deadlines, with time
 * passed in as plain numbers so that nothing sleeps.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A key stroke, or kRefused for a character answered with the bell.
struct Want {
  int charCode;
  int scanCode;
  bool operator==(const Want&) const = default;
};
// No expected key in the tables has a negative code, so this value cannot be confused with one. It
// lets refusals and keys share one ordered list.
constexpr Want kRefused{-1, -1};

// Found by GoogleTest through argument-dependent lookup, so a failed comparison prints readable
// keys. The stream goes back to decimal after the scan code because the base is sticky and would
// otherwise change the next number: ESC prints as {27, 0x1}.
std::ostream& operator<<(std::ostream& os, const Want& w) {
  if (w == kRefused) return os << "refused";
  return os << "{" << w.charCode << ", 0x" << std::hex << w.scanCode << std::dec << "}";
}

// Takes events until none is left and keeps their order, so a comparison also catches keys that
// are right but swapped. Bytes the decoder still holds yield nothing here; a test that wants them
// resolved must expire them first.
std::vector<Want> Drain(KeyDecoder& d) {
  std::vector<Want> out;
  while (d.HasEvent()) {
    KeyEvent e = d.TakeEvent();
    out.push_back(e.kind == KeyEvent::Kind::Refused ? kRefused
                                                    : Want{e.key.charCode, e.key.scanCode});
  }
  return out;
}

struct Row {
  const char* name;
  // A std::string rather than a char pointer, because the input may contain a zero byte:
  // Ctrl-Space is one byte of value 0, built with an explicit length.
  std::string bytes;
  bool expire;  // no further byte comes in time
  std::vector<Want> keys;
};

const std::vector<Row>& Rows() {
  // Some literals are split in two because a hex escape swallows every hex digit after it: "\x1b"
  // joined to "1" would be read as one oversized escape. The number of refusals matters too: the
  // euro sign is well formed but has no byte in the code page, so its three bytes give one
  // refusal, while malformed input such as F4 90 80 80 gives one for each of its four bytes.
  static const std::vector<Row> rows = {
      // Ordinary keys carry the scan code of their key.
      {"letter", "a", false, {{'a', 0x1E}}},
      {"capital", "Q", false, {{'Q', 0x10}}},
      {"digit", "5", false, {{'5', 0x06}}},
      {"shifted digit", "!", false, {{'!', 0x02}}},
      {"blank", " ", false, {{' ', 0x39}}},
      {"ENTER", "\r", false, {{13, 0x1C}}},
      {"line feed", "\n", false, {{10, 0x1C}}},
      {"Backspace as DEL", "\x7f", false, {{8, 0x0E}}},
      {"Backspace as BS", "\b", false, {{8, 0x0E}}},
      {"Tab", "\t", false, {{9, 0x0F}}},
      {"Ctrl-A", "\x01", false, {{1, 0x1E}}},
      {"Ctrl-Z", "\x1a", false, {{26, 0x2C}}},
      {"Ctrl-Space", std::string(1, '\0'), false, {{0, 0x03}}},
      {"several in one read",
       "ab\x1b[Bc",
       false,
       {{'a', 0x1E}, {'b', 0x30}, {0, 0x50}, {'c', 0x2E}}},
      // ESC alone waits: it is ESC only when nothing follows in time.
      {"lone ESC", "\x1b", true, {{27, 0x01}}},
      {"ESC still waiting", "\x1b", false, {}},
      {"ESC then a sequence", "\x1b\x1b[A", false, {{27, 0x01}, {0, 0x48}}},
      {"ESC then ENTER", "\x1b\r", false, {{27, 0x01}, {13, 0x1C}}},
      // Cursor and editing keys: xterm, VT220, rxvt, SS3 forms.
      {"Up", "\x1b[A", false, {{0, 0x48}}},
      {"Down", "\x1b[B", false, {{0, 0x50}}},
      {"Right", "\x1b[C", false, {{0, 0x4D}}},
      {"Left", "\x1b[D", false, {{0, 0x4B}}},
      {"Home xterm", "\x1b[H", false, {{0, 0x47}}},
      {"End xterm", "\x1b[F", false, {{0, 0x4F}}},
      {"Up SS3", "\x1bOA", false, {{0, 0x48}}},
      {"Home SS3", "\x1bOH", false, {{0, 0x47}}},
      {"End SS3", "\x1bOF", false, {{0, 0x4F}}},
      {"Home VT220", "\x1b[1~", false, {{0, 0x47}}},
      {"Insert", "\x1b[2~", false, {{0, 0x52}}},
      {"Delete", "\x1b[3~", false, {{0, 0x53}}},
      {"End VT220", "\x1b[4~", false, {{0, 0x4F}}},
      {"PgUp", "\x1b[5~", false, {{0, 0x49}}},
      {"PgDn", "\x1b[6~", false, {{0, 0x51}}},
      {"Home rxvt", "\x1b[7~", false, {{0, 0x47}}},
      {"End rxvt", "\x1b[8~", false, {{0, 0x4F}}},
      {"Ctrl+Left xterm", "\x1b[1;5D", false, {{0, 0x73}}},
      {"Ctrl+Right xterm", "\x1b[1;5C", false, {{0, 0x74}}},
      {"Ctrl+Left rxvt", "\x1bOd", false, {{0, 0x73}}},
      {"Ctrl+Right rxvt", "\x1bOc", false, {{0, 0x74}}},
      {"Ctrl+PgDn", "\x1b[6;5~", false, {{0, 0x76}}},
      {"Alt+Up", "\x1b[1;3A", false, {{0, 0x98}}},
      {"Shift+Left is Left", "\x1b[1;2D", false, {{0, 0x4B}}},
      {"Shift+Tab", "\x1b[Z", false, {{0, 0x0F}}},
      // Function keys.
      {"F1 SS3", "\x1bOP", false, {{0, 0x3B}}},
      {"F4 SS3", "\x1bOS", false, {{0, 0x3E}}},
      {"F1 VT220", "\x1b[11~", false, {{0, 0x3B}}},
      {"F5", "\x1b[15~", false, {{0, 0x3F}}},
      {"F6", "\x1b[17~", false, {{0, 0x40}}},
      {"F9", "\x1b[20~", false, {{0, 0x43}}},
      {"F10", "\x1b[21~", false, {{0, 0x44}}},
      {"F11", "\x1b[23~", false, {{0, 0x85}}},
      {"F12", "\x1b[24~", false, {{0, 0x86}}},
      {"F1 Linux console", "\x1b[[A", false, {{0, 0x3B}}},
      {"F5 Linux console", "\x1b[[E", false, {{0, 0x3F}}},
      {"Shift+F1 xterm", "\x1b[1;2P", false, {{0, 0x54}}},
      {"Shift+F1 Linux console", "\x1b[25~", false, {{0, 0x54}}},
      {"Ctrl+F10", "\x1b[21;5~", false, {{0, 0x67}}},
      // Keypad in application mode.
      {"keypad ENTER", "\x1bOM", false, {{13, 0x1C}}},
      {"keypad 0", "\x1bOp", false, {{'0', 0x0B}}},
      // Alt with a key.
      {"Alt+x", "\x1bx", false, {{0, 0x2D}}},
      {"Alt+1",
       "\x1b"
       "1",
       false,
       {{0, 0x78}}},
      {"Alt+=", "\x1b=", false, {{0, 0x83}}},
      // Unknown and torn sequences never arrive as typed characters.
      {"unknown number", "\x1b[99~", false, {}},
      {"unknown final", "\x1b[5x", false, {}},
      {"terminal's report", "\x1b[?1;2c", false, {}},
      {"intermediate byte", "\x1b[1 q", false, {}},
      {"unknown Linux form", "\x1b[[Z", false, {}},
      {"torn after CSI", "\x1b[", true, {}},
      {"torn in parameters", "\x1b[1;", true, {}},
      {"torn after SS3", "\x1bO", true, {}},
      {"torn by a control code", "\x1b[1\r", false, {{13, 0x1C}}},
      {"torn by a new sequence", "\x1b[1\x1b[A", false, {{0, 0x48}}},
      {"torn Linux form", "\x1b[[\r", false, {{13, 0x1C}}},
      // Mouse and focus reports are no keys: X10 (ESC [ M and three bytes
      // of any value), SGR, urxvt.
      {"X10 press", "\x1b[M !!", false, {}},
      {"X10 report that spells C", "\x1b[M#C!", false, {}},
      {"X10 report of far cells", "\x1b[M\x20\xff\xfe", false, {}},
      {"X10 report, extended form, beyond column 95",
       "a\x1b[M \xc3\x88!b",
       false,
       {{'a', 0x1E}, {'b', 0x30}}},
      {"X10 report between keys", "a\x1b[M #$b", false, {{'a', 0x1E}, {'b', 0x30}}},
      {"X10 report cut short", "\x1b[M !", true, {}},
      {"SGR press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", false, {}},
      {"urxvt report", "\x1b[32;10;5M", false, {}},
      {"focus in and out", "\x1b[I\x1b[O", false, {}},
      // Characters typed in UTF-8 arrive as their byte of the code page.
      {"e acute", "\xC3\xA9", false, {{0x82, 0}}},
      {"u umlaut", "\xC3\xBC", false, {{0x81, 0}}},
      {"sharp s", "\xC3\x9F", false, {{0xE1, 0}}},
      {"smiling face", "\xE2\x98\xBA", false, {{0x01, 0}}},
      {"light shade", "\xE2\x96\x91", false, {{0xB0, 0}}},
      {"no-break space", "\xC2\xA0", false, {{0xFF, 0}}},
      {"euro sign refused", "\xE2\x82\xAC", false, {kRefused}},
      {"emoji refused", "\xF0\x9F\x98\x80", false, {kRefused}},
      {"C1 control refused", "\xC2\x85", false, {kRefused}},
      {"torn character", "\xC3", true, {kRefused}},
      {"character still waiting", "\xE2\x98", false, {}},
      {"character cut by a letter",
       "\xC3"
       "A",
       false,
       {kRefused, {'A', 0x1E}}},
      {"stray continuation byte", "\xA9", false, {kRefused}},
      {"overlong form", "\xC0\xAF", false, {kRefused, kRefused}},
      {"overlong A in three bytes", "\xE0\x81\x81", false, {kRefused, kRefused, kRefused}},
      {"overlong A in four bytes",
       "\xF0\x80\x81\x81",
       false,
       {kRefused, kRefused, kRefused, kRefused}},
      {"surrogate", "\xED\xA0\x80", false, {kRefused, kRefused, kRefused}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, {kRefused, kRefused, kRefused, kRefused}},
      {"byte that never starts a character", "\xFF", false, {kRefused}},
  };
  return rows;
}

TEST(KeyDecoder, DecodesByteSequencesFedAtOnce) {
  for (const Row& row : Rows()) {
    // A new decoder for each row keeps bytes left waiting by one row, such as a lone ESC, from
    // joining the next row's input.
    KeyDecoder d;
    d.Feed(row.bytes);
    // Must come before the drain, since running out of time can itself produce an event: a held
    // ESC becomes {27, 0x01} and a held C3 becomes a refusal, while a torn "ESC [" vanishes
    // without one.
    if (row.expire) d.Expire();
    EXPECT_EQ(Drain(d), row.keys) << row.name;
  }
}

// A terminal's bytes may arrive split anywhere across reads.
TEST(KeyDecoder, DecodesByteSequencesFedOneByteAtATime) {
  for (const Row& row : Rows()) {
    KeyDecoder d;
    // The length is given explicitly because a single char has no terminator. The view points at
    // the loop variable and is good for this call only, so anything held between calls has to live
    // in the decoder.
    for (char c : row.bytes) d.Feed(std::string_view(&c, 1));
    if (row.expire) d.Expire();
    EXPECT_EQ(Drain(d), row.keys) << row.name;
  }
}

TEST(KeyDecoder, ReadsCharactersInTheTerminalsCharacterSet) {
  struct Case {
    const char* name;
    Charset charset;
    std::string bytes;
    std::vector<Want> keys;
  };
  // The bytes C3 A9 appear under all three sets and show the difference: one key 0x82 in UTF-8,
  // two characters in the code page, two refusals in ASCII.
  const Case cases[] = {
      {"code page: e acute is its byte", Charset::Cp437, "\x82", {{0x82, 0}}},
      {"code page: 0x9B is a character, not a sequence",
       Charset::Cp437,
       "\x9B"
       "a",
       {{0x9B, 0}, {'a', 0x1E}}},
      {"code page: UTF-8 is two characters", Charset::Cp437, "\xC3\xA9", {{0xC3, 0}, {0xA9, 0}}},
      {"ASCII: every byte from 0x80 up refused", Charset::Ascii, "\xC3\xA9", {kRefused, kRefused}},
      {"ASCII: letters and keys as ever", Charset::Ascii, "a\x1b[A", {{'a', 0x1E}, {0, 0x48}}},
      {"UTF-8: e acute", Charset::Utf8, "\xC3\xA9", {{0x82, 0}}},
  };
  for (const Case& c : cases) {
    KeyDecoder d(c.charset);
    d.Feed(c.bytes);
    EXPECT_EQ(Drain(d), c.keys) << c.name;
  }
}

TEST(KeyDecoder, HoldsOnlyWhatCouldStillGrow) {
  struct Case {
    const char* name;
    std::string bytes;
    bool holding;
  };
  // The unknown sequence is not held, because its final byte ~ completes it even though it means
  // no key. The X10 report is held because only two of its three bytes have come.
  const Case cases[] = {
      {"ESC", "\x1b", true},
      {"CSI", "\x1b[", true},
      {"parameters", "\x1b[1;5", true},
      {"Linux form", "\x1b[[", true},
      {"UTF-8 lead", "\xE2", true},
      {"X10 report begun", "\x1b[M !", true},
      {"complete key", "\x1b[A", false},
      {"letter", "x", false},
      {"unknown sequence", "\x1b[99~", false},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    d.Feed(c.bytes);
    // The events are left undrained on purpose of the check: after "x" a key is ready to be taken,
    // yet nothing is held. Holding concerns unfinished bytes, not waiting events.
    EXPECT_EQ(d.Holding(), c.holding) << c.name;
  }
}

TEST(KeyDecoder, ExpireWithNothingHeldChangesNothing) {
  KeyDecoder d;
  d.Feed("\x1b[A");
  d.Expire();
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
  // two macro arguments.
  EXPECT_EQ(Drain(d), (std::vector<Want>{{0, 0x48}}));
  EXPECT_FALSE(d.Holding());
}

// Bytes as they arrive: each piece at its own time, in milliseconds.
struct Piece {
  // Times within a row must not decrease, since the replay walks the pieces in order and compares
  // each time with the current deadline.
  std::int64_t atMs;
  std::string bytes;
};

struct TimedRow {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<Want> keys;
};

// The terminal wakes at each deadline the decoder gives, and at each piece
// that arrives before it; the decoder is fed as the terminal would feed it.
std::vector<Want> DecodeTimed(const std::vector<Piece>& pieces) {
  KeyDecoder d(Charset::Utf8, 25);
  // Deadlines that fall at or before a piece's time are served before its bytes are fed. With an
  // ESC at 0 the deadline is 25: "[A" at 10 still joins it and makes Up, but at 60 the ESC has
  // already been released and the two characters arrive as typed. The loop ends only because
  // expiring clears the deadline or moves it on.
  for (const Piece& piece : pieces) {
    while (d.Deadline() && *d.Deadline() <= piece.atMs) d.ExpireIfDue(*d.Deadline());
    // Passing the arrival time restarts the wait. For a three-byte character at 0, 500 and 1000,
    // the second byte moves the deadline from 1000 to 1500, so the last one is in time; counted
    // from the first byte, it would be too late.
    d.Feed(piece.bytes, piece.atMs);
  }
  // No more bytes follow the last piece, so one final wake-up has to settle whatever is left; the
  // check below fails if it does not.
  if (d.Deadline()) d.ExpireIfDue(*d.Deadline());
  EXPECT_FALSE(d.Holding());
  return Drain(d);
}

// Only ESC needs the short wait; a character begun in UTF-8 waits for the
// rest of its bytes as long as they keep coming (a second for each).
TEST(KeyDecoder, SplitUtf8CharactersArriveWholeWhateverTheGap) {
  // Characters outside ASCII are expected with scan code 0, as no single key stands for them.
  const Want eAcute{0x82, 0};
  const Want boxBar{0xB3, 0};  // U+2502, three bytes in UTF-8
  const TimedRow rows[] = {
      {"e acute, its bytes 60 ms apart", {{0, "\xC3"}, {60, "\xA9"}}, {eAcute}},
      {"e acute, its bytes 500 ms apart", {{0, "\xC3"}, {500, "\xA9"}}, {eAcute}},
      {"e acute, its bytes 999 ms apart", {{0, "\xC3"}, {999, "\xA9"}}, {eAcute}},
      {"a three-byte character, 500 ms between each",
       {{0, "\xE2"}, {500, "\x94"}, {1000, "\x82"}},
       {boxBar}},
      {"a letter, then a character split 60 ms",
       {{0, "a\xC3"},
        {60,
         "\xA9"
         "b"}},
       {{'a', 0x1E}, eAcute, {'b', 0x30}}},
      {"a lead byte whose rest never comes", {{0, "\xC3"}}, {kRefused}},
      {"a lead byte, then a letter after a second",
       {{0, "\xC3"}, {1000, "a"}},
       {kRefused, {'a', 0x1E}}},
      {"ESC, then [A 10 ms later: the Up key", {{0, "\x1b"}, {10, "[A"}}, {{0, 0x48}}},
      {"ESC, then [A 60 ms later: ESC and two characters",
       {{0, "\x1b"}, {60, "[A"}},
       {{27, 0x01}, {'[', 0x1A}, {'A', 0x1E}}},
      {"ESC alone", {{0, "\x1b"}}, {{27, 0x01}}},
  };
  for (const TimedRow& row : rows) {
    EXPECT_EQ(DecodeTimed(row.pieces), row.keys) << row.name;
  }
}

TEST(KeyDecoder, TheDeadlineIsTheEscWaitOnlyForAnEsc) {
  // Feeding at 100 rather than 0 shows that a deadline is an absolute time counted from the feed,
  // not a duration.
  const struct {
    const char* name;
    std::string bytes;
    std::int64_t deadline;
  } rows[] = {
      {"ESC", "\x1b", 100 + 25},
      {"a sequence begun", "\x1b[1;", 100 + 25},
      {"a UTF-8 lead byte", "\xC3", 100 + kCharacterWaitMs},
      {"two of three bytes", "\xE2\x94", 100 + kCharacterWaitMs},
  };
  for (const auto& row : rows) {
    KeyDecoder d(Charset::Utf8, 25);
    d.Feed(row.bytes, 100);
    // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
    // undefined when it is empty. A failure here ends the whole test, later rows included.
    ASSERT_TRUE(d.Deadline().has_value()) << row.name;
    EXPECT_EQ(*d.Deadline(), row.deadline) << row.name;
    // One millisecond early, 124 for the ESC row, must release nothing.
    d.ExpireIfDue(row.deadline - 1);
    EXPECT_TRUE(d.Holding()) << row.name << ": held until the deadline";
  }
  KeyDecoder idle;
  EXPECT_FALSE(idle.Deadline().has_value()) << "nothing held";
}

}  // namespace
