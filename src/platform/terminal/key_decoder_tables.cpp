/*
 * Gives the PC character and scan code for keys that the decoder has already recognised. Cursor
 * and function keys take theirs from a table indexed by Extended, with a column for the modifier;
 * typed characters, control bytes and Alt combinations mostly search the US layout. Nothing here
 * keeps state, and a scan code of 0 means that no key was found.
 */
#include "platform/terminal/key_decoder_tables.h"

#include <array>
#include <cstring>

namespace keys {
namespace {

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// In the order of `Extended`.
constexpr std::array<ScanCodes, 23> kExtended = {{
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x4C, 0x4C, 0x8F, 0x4C},  // keypad 5
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
}};

// The keys of the US layout: scan code, then the character without and
// with Shift.
struct LayoutKey {
  std::uint8_t scan;
  char plain, shifted;
};
// CharacterKey searches this too, so a keypad character gets the scan code of its main-block key:
// SS3 j becomes '*', which yields 0x09, the code of the 8 key.
constexpr std::array<LayoutKey, 48> kLayout = {{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
}};

// Both characters of a key give the same code: 'a' and 'A' are 0x1E.
std::uint8_t LayoutScan(std::uint8_t character) {
  for (const LayoutKey& k : kLayout) {
    if (static_cast<std::uint8_t>(k.plain) == character ||
        static_cast<std::uint8_t>(k.shifted) == character) {
      return k.scan;
    }
  }
  return 0;
}

// Alt with the top row's digits, minus and equals has codes of its own.
constexpr char kAltTopRow[] = "1234567890-=";
constexpr std::uint8_t kAltTopRowFirst = 0x78;

}  // namespace

// One modifier decides, Ctrl before Alt or Meta before Shift: F1 with Ctrl and Shift gives 0x5E,
// the Ctrl code. The key indexes the table unchecked, so the rows and the enum must change
// together.
KeyStroke ExtendedKey(Extended key, int modifiers) {
  const ScanCodes& codes = kExtended[static_cast<std::size_t>(key)];
  std::uint8_t scan = codes.plain;
  if (modifiers & kCtrl) {
    scan = codes.ctrl;
  } else if (modifiers & (kAlt | kMeta)) {
    scan = codes.alt;
  } else if (modifiers & kShift) {
    scan = codes.shift;
  }
  return {0, scan};
}

KeyStroke BackTab() { return {0, 0x0F}; }

// Bytes 1 to 26 map to their letters in the default case, so 1 finds 'a' and gives 0x1E. The bytes
// listed are exceptions: by that sum 10 would land on 'j', 30 on '~', and 31 on no key at all.
KeyStroke ControlKey(std::uint8_t byte) {
  switch (byte) {
    case 0: return {0, 0x03};  // Ctrl+2: an extended key
    case 8:
    // Terminals differ in which of these two Backspace sends; both become character 8.
    case 127: return {8, 0x0E};
    case 9: return {9, 0x0F};
    case 10: return {10, 0x1C};  // Ctrl+ENTER
    case 13: return {13, 0x1C};
    case 27: return {27, 0x01};
    case 28: return {28, 0x2B};
    case 29: return {29, 0x1B};
    case 30: return {30, 0x07};
    case 31: return {31, 0x0C};
    default: return {byte, LayoutScan(static_cast<std::uint8_t>('a' + byte - 1))};
  }
}

KeyStroke CharacterKey(std::uint8_t character) { return {character, LayoutScan(character)}; }

KeyStroke AltKey(std::uint8_t character) {
  const char* top = std::strchr(kAltTopRow, character);
  // strchr also matches the terminating zero of the string, so character 0 has to be ruled out
  // here. The position is the offset from the first code: '1' gives 0x78, '-' at index 10 gives
  // 0x82.
  if (character != 0 && top != nullptr) {
    return {0, static_cast<std::uint8_t>(kAltTopRowFirst + (top - kAltTopRow))};
  }
  // The decoder's Escape tests this scan code and drops the key when it is 0.
  return {0, LayoutScan(character)};
}

}  // namespace keys
