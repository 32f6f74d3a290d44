#include "platform/terminal/key_decoder.h"

#include <optional>
#include <vector>

#include "platform/terminal/key_decoder_tables.h"
#include "text/cp437.h"

namespace {

using keys::Extended;

constexpr char kEsc = 0x1B;
// An X10 mouse report: ESC [ M and three values (button, column, row),
// each a byte of any value, or in the extended form a two-byte UTF-8
// character for a cell beyond the 95th.
constexpr std::size_t kX10Values = 3;

// One decoding step over the bytes held: either they are not complete yet,
// or the first `used` bytes are done with, giving a key, a refusal or
// nothing (an unknown or torn sequence, dropped).
struct Step {
  bool complete = false;
  std::size_t used = 0;
  std::optional<KeyEvent> event;
};

Step Incomplete() { return {}; }
Step Done(std::size_t used) { return {true, used, std::nullopt}; }
Step Done(std::size_t used, KeyStroke key) {
  return {true, used, KeyEvent{KeyEvent::Kind::Key, key}};
}
Step Refused(std::size_t used) { return {true, used, KeyEvent{KeyEvent::Kind::Refused, {}}}; }

unsigned char At(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// The numbers of a sequence's parameters; an empty one is 0.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out(1, 0);
  for (char c : params) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9' && out.back() < 10000) {
      out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8.
int Modifiers(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

// The keys named by a final letter, the same after CSI and SS3.
std::optional<Extended> LetterKey(char final) {
  switch (final) {
    case 'A': return Extended::Up;
    case 'B': return Extended::Down;
    case 'C': return Extended::Right;
    case 'D': return Extended::Left;
    case 'E':
    case 'G': return Extended::Center;
    case 'H': return Extended::Home;
    case 'F': return Extended::End;
    case 'P': return Extended::F1;
    case 'Q': return Extended::F2;
    case 'R': return Extended::F3;
    case 'S': return Extended::F4;
    default: return std::nullopt;
  }
}

// rxvt's lower-case arrows: Shift after CSI, Ctrl after SS3.
std::optional<Extended> LowerArrow(char final) {
  switch (final) {
    case 'a': return Extended::Up;
    case 'b': return Extended::Down;
    case 'c': return Extended::Right;
    case 'd': return Extended::Left;
    default: return std::nullopt;
  }
}

struct TildeKey {
  int number;
  Extended key;
  int modifiers;  // the VT220's F13 to F20 are the PC's Shift+F1 to F8
};
constexpr TildeKey kTildeKeys[] = {
    {1, Extended::Home, 0},
    {2, Extended::Insert, 0},
    {3, Extended::Delete, 0},
    {4, Extended::End, 0},
    {5, Extended::PageUp, 0},
    {6, Extended::PageDown, 0},
    {7, Extended::Home, 0},
    {8, Extended::End, 0},
    {11, Extended::F1, 0},
    {12, Extended::F2, 0},
    {13, Extended::F3, 0},
    {14, Extended::F4, 0},
    {15, Extended::F5, 0},
    {17, Extended::F6, 0},
    {18, Extended::F7, 0},
    {19, Extended::F8, 0},
    {20, Extended::F9, 0},
    {21, Extended::F10, 0},
    {23, Extended::F11, 0},
    {24, Extended::F12, 0},
    {25, Extended::F1, keys::kShift},
    {26, Extended::F2, keys::kShift},
    {28, Extended::F3, keys::kShift},
    {29, Extended::F4, keys::kShift},
    {31, Extended::F5, keys::kShift},
    {32, Extended::F6, keys::kShift},
    {33, Extended::F7, keys::kShift},
    {34, Extended::F8, keys::kShift},
};

// CSI n ~ (VT220, xterm with ;m), and rxvt's n ^ (Ctrl), n $ (Shift), n @.
std::optional<KeyStroke> TildeSequence(const std::vector<int>& p, char final) {
  int modifiers = p.size() > 1 ? Modifiers(p[1]) : 0;
  if (final == '^') modifiers = keys::kCtrl;
  if (final == '$') modifiers = keys::kShift;
  if (final == '@') modifiers = keys::kCtrl | keys::kShift;
  for (const TildeKey& t : kTildeKeys) {
    if (t.number == p[0]) return keys::ExtendedKey(t.key, modifiers | t.modifiers);
  }
  return std::nullopt;
}

std::optional<KeyStroke> CsiKey(std::string_view params, char final) {
  if (!params.empty() && params[0] >= '<') return std::nullopt;  // private: not a key
  std::vector<int> p = Numbers(params);
  if (final == '~' || final == '^' || final == '$' || final == '@') return TildeSequence(p, final);
  if (final == 'Z') return keys::BackTab();
  if (auto key = LetterKey(final)) {
    return keys::ExtendedKey(*key, p.size() > 1 ? Modifiers(p[1]) : 0);
  }
  if (auto arrow = LowerArrow(final)) return keys::ExtendedKey(*arrow, keys::kShift);
  return std::nullopt;
}

std::optional<KeyStroke> Ss3Key(std::string_view params, char final) {
  int modifiers = params.empty() ? 0 : Modifiers(Numbers(params).back());
  if (auto key = LetterKey(final)) return keys::ExtendedKey(*key, modifiers);
  if (auto arrow = LowerArrow(final)) return keys::ExtendedKey(*arrow, keys::kCtrl);
  if (final == 'M') return keys::ControlKey(13);  // keypad ENTER
  // The keypad in application mode: SS3 j to y are * + , - . / 0 to 9.
  if (final >= 'j' && final <= 'y')
    return keys::CharacterKey(static_cast<std::uint8_t>(final - 0x40));
  return std::nullopt;
}

// A control sequence: parameter bytes, intermediate bytes, a final byte.
// A byte outside that grammar tears the sequence: what came before it is
// dropped and the byte is decoded anew.
Step Sequence(std::string_view s, std::size_t introducer, bool csi) {
  std::size_t i = introducer;
  while (i < s.size() && At(s, i) >= 0x30 && At(s, i) <= 0x3F) ++i;
  std::size_t paramsEnd = i;
  while (i < s.size() && At(s, i) >= 0x20 && At(s, i) <= 0x2F) ++i;
  if (i >= s.size()) return Incomplete();
  if (At(s, i) < 0x40 || At(s, i) > 0x7E) return Done(i);
  std::string_view params = s.substr(introducer, paramsEnd - introducer);
  char final = s[i];
  if (i != paramsEnd) return Done(i + 1);  // intermediates: nothing a key sends
  std::optional<KeyStroke> key = csi ? CsiKey(params, final) : Ss3Key(params, final);
  return key ? Done(i + 1, *key) : Done(i + 1);
}

// The Linux console's F1 to F5: ESC [ [ A to E.
Step LinuxFunctionKey(std::string_view s) {
  if (s.size() < 4) return Incomplete();
  char c = s[3];
  if (c >= 'A' && c <= 'E') {
    return Done(
        4, keys::ExtendedKey(static_cast<Extended>(static_cast<int>(Extended::F1) + (c - 'A')), 0));
  }
  return At(s, 3) >= 0x40 && At(s, 3) <= 0x7E ? Done(4) : Done(3);
}

Step X10Report(std::string_view s) {
  std::size_t at = 3;
  for (std::size_t value = 0; value < kX10Values; ++value) {
    if (at >= s.size()) return Incomplete();
    const unsigned char lead = At(s, at);
    const bool twoBytes = lead >= 0xC2 && lead <= 0xDF;
    if (twoBytes && at + 1 >= s.size()) return Incomplete();
    at += twoBytes && (At(s, at + 1) & 0xC0) == 0x80 ? 2 : 1;
  }
  return Done(at);
}

// After ESC [ : the Linux console's function keys, an X10 mouse report,
// or a control sequence (among them the SGR and urxvt mouse reports and
// the focus reports, none of which is a key).
Step Csi(std::string_view s) {
  if (s.size() < 3) return Incomplete();
  if (s[2] == '[') return LinuxFunctionKey(s);
  if (s[2] == 'M') return X10Report(s);
  return Sequence(s, 2, true);
}

Step Escape(std::string_view s) {
  if (s.size() < 2) return Incomplete();
  unsigned char next = At(s, 1);
  if (next == '[') return Csi(s);
  if (next == 'O') return Sequence(s, 2, false);
  if (next >= 0x20 && next < 0x7F) {
    KeyStroke alt = keys::AltKey(next);
    return alt.scanCode != 0 ? Done(2, alt) : Done(2);
  }
  return Done(1, keys::ControlKey(27));  // ESC, then the next byte anew
}

// The bytes a continuation byte may take after the given lead; others make
// the character malformed.
bool ContinuationFits(unsigned char lead, std::size_t index, unsigned char b) {
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (index == 1 && lead == 0xE0) low = 0xA0;
  if (index == 1 && lead == 0xED) high = 0x9F;
  if (index == 1 && lead == 0xF0) low = 0x90;
  if (index == 1 && lead == 0xF4) high = 0x8F;
  return b >= low && b <= high;
}

// A character typed in UTF-8 arrives as its byte of the code page.
Step Utf8Character(std::string_view s) {
  unsigned char lead = At(s, 0);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4) return Refused(1);
  char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return Incomplete();
    if (!ContinuationFits(lead, i, At(s, i))) return Refused(i);
    c = (c << 6) | (At(s, i) & 0x3F);
  }
  std::optional<std::uint8_t> code = UnicodeToCp437(c);
  return code ? Done(length, KeyStroke{*code, 0}) : Refused(length);
}

Step DecodeOne(std::string_view s, Charset charset) {
  unsigned char b = At(s, 0);
  if (b == kEsc) return Escape(s);
  if (b < 0x20 || b == 0x7F) return Done(1, keys::ControlKey(b));
  if (b < 0x80) return Done(1, keys::CharacterKey(b));
  switch (charset) {
    case Charset::Utf8: return Utf8Character(s);
    case Charset::Cp437: return Done(1, KeyStroke{b, 0});
    case Charset::Ascii: break;
  }
  return Refused(1);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  held_.append(bytes);
  lastByteMs_ = nowMs;
  Decode();
}

// Only an ESC needs the short wait: it may be a key of its own. A
// character begun cannot be one, so it waits as long as its bytes keep
// coming.
std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (held_.empty()) return std::nullopt;
  return lastByteMs_ + (held_[0] == kEsc ? escapeMs_ : kCharacterWaitMs);
}

void KeyDecoder::ExpireIfDue(std::int64_t nowMs) {
  const std::optional<std::int64_t> due = Deadline();
  if (due && nowMs >= *due) Expire();
}

void KeyDecoder::Decode() {
  while (!held_.empty()) {
    Step step = DecodeOne(held_, charset_);
    if (!step.complete) return;
    held_.erase(0, step.used);
    if (step.event) events_.push_back(*step.event);
  }
}

void KeyDecoder::Expire() {
  if (held_.empty()) return;
  if (held_.size() == 1 && held_[0] == kEsc) {
    events_.push_back({KeyEvent::Kind::Key, keys::ControlKey(27)});
  } else if (held_[0] != kEsc) {
    events_.push_back({KeyEvent::Kind::Refused, {}});  // a character cut short
  }
  held_.clear();
}

KeyEvent KeyDecoder::TakeEvent() {
  KeyEvent e = events_.front();
  events_.pop_front();
  return e;
}
