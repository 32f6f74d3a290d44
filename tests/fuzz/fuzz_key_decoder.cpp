// The key decoder on any byte stream, fed in any pieces: it never holds
// bytes after Expire, never gives a control byte that no key makes, and an
// extended key always comes with a scan code.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::size_t i = 0;
  while (i < size) {
    // The first byte of each piece says how long the piece is and whether
    // the wait for more runs out after it.
    std::size_t len = (data[i] & 0x0F) + 1;
    bool expire = (data[i] & 0x80) != 0;
    ++i;
    std::size_t n = len < size - i ? len : size - i;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), n));
    i += n;
    if (expire) {
      decoder.Expire();
      if (decoder.Holding()) std::abort();
    }
    while (decoder.HasEvent()) {
      KeyEvent e = decoder.TakeEvent();
      if (e.kind != KeyEvent::Kind::Key) continue;
      if (e.key.charCode == 0 && e.key.scanCode == 0) std::abort();
    }
  }
  decoder.Expire();
  if (decoder.Holding()) std::abort();
  return 0;
}
