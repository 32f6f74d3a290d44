// The PC keyboard's scan codes, by the key that a terminal names: the
// tables behind the key decoder.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace keys {

enum class Extended : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Center,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// Modifier bits as xterm counts them (its parameter less one).
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kMeta = 8;

// An extended key: character code 0 and the scan code of the key with its
// modifiers (Ctrl before Alt before Shift, as the BIOS ranks them).
KeyStroke ExtendedKey(Extended key, int modifiers);
// Shift+Tab.
KeyStroke BackTab();
// A byte below 32, or 127: ENTER, Tab, Backspace, ESC and the Ctrl keys.
KeyStroke ControlKey(std::uint8_t byte);
// A printable ASCII character, with the scan code of its key (US layout).
KeyStroke CharacterKey(std::uint8_t character);
// Alt held with a printable key (the terminal sends ESC before it); a
// character code of 0 and a scan code of 0 means the PC has no such key.
KeyStroke AltKey(std::uint8_t character);

}  // namespace keys
