// Turns the bytes that a terminal sends for its keys (xterm, VT220, the
// Linux console, rxvt) into the PC keyboard's key strokes: a character code
// and a scan code, with 0 as the character code of an extended key. Pure:
// the terminal backend feeds it bytes and tells it when time has run out.
// Characters from 0x80 up are read in the terminal's character set: UTF-8
// (each arrives as its byte of the code page), the code page's own bytes,
// or none at all (ASCII). Mouse and focus reports are never keys.
//
// Bytes that could still grow into a longer key are held, and given up
// when their next byte is late: a lone ESC after the ESC wait (it is then
// the ESC key), a UTF-8 character begun after a second without another of
// its bytes (a paste cut across reads on a slow link still arrives whole;
// only a character that stops coming is dropped, with the bell).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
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

// How long a lone ESC waits for the rest of a sequence unless told.
inline constexpr int kDefaultEscapeMs = 25;
// How long a UTF-8 character begun waits for its next byte.
inline constexpr int kCharacterWaitMs = 1000;

class KeyDecoder {
 public:
  explicit KeyDecoder(Charset charset = Charset::Utf8, int escapeMs = kDefaultEscapeMs)
      : charset_(charset), escapeMs_(escapeMs) {}
  // Bytes that arrived at `nowMs` (any steady clock in milliseconds).
  void Feed(std::string_view bytes, std::int64_t nowMs = 0);
  // True while the bytes held could still grow into a longer sequence.
  bool Holding() const { return !held_.empty(); }
  // When the bytes held are given up if nothing more comes; none when
  // nothing is held.
  std::optional<std::int64_t> Deadline() const;
  // Expires what is held once its deadline has come by `nowMs`.
  void ExpireIfDue(std::int64_t nowMs);
  // No more bytes came in time: a lone ESC is the ESC key; anything else
  // held is a torn sequence, dropped (or refused, for a torn character).
  void Expire();
  bool HasEvent() const { return !events_.empty(); }
  KeyEvent TakeEvent();

 private:
  void Decode();
  Charset charset_;
  int escapeMs_;
  std::string held_;
  std::int64_t lastByteMs_ = 0;  // when the last byte held arrived
  std::deque<KeyEvent> events_;
};
