// Turns the bytes that a terminal sends for its keys (xterm, VT220, the
// Linux console, rxvt) into the PC keyboard's key strokes: a character code
// and a scan code, with 0 as the character code of an extended key. Pure:
// the terminal backend feeds it bytes and tells it when time has run out.
// Characters from 0x80 up are read in the terminal's character set: UTF-8
// (each arrives as its byte of the code page), the code page's own bytes,
// or none at all (ASCII). Mouse and focus reports are never keys.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "text/cp437.h"

struct KeyEvent {
  enum class Kind : std::uint8_t {
    Key,      // `key` was typed
    Refused,  // a character that the code page lacks: answered with the bell
  };
  Kind kind = Kind::Key;
  KeyStroke key;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(Charset charset = Charset::Utf8) : charset_(charset) {}
  void Feed(std::string_view bytes);
  // True while the bytes held could still grow into a longer sequence; the
  // caller waits a moment for more, then calls Expire.
  bool Holding() const { return !held_.empty(); }
  // No more bytes came in time: a lone ESC is the ESC key; anything else
  // held is a torn sequence, dropped (or refused, for a torn character).
  void Expire();
  bool HasEvent() const { return !events_.empty(); }
  KeyEvent TakeEvent();

 private:
  void Decode();
  Charset charset_;
  std::string held_;
  std::deque<KeyEvent> events_;
};
