// The terminal backend: the platform on the controlling terminal of a
// Linux process (any xterm-compatible terminal, the Linux console, tmux).
#pragma once

#include <memory>
#include <string>

#include "platform/linux_platform.h"

class TerminalPlatform : public LinuxPlatform {
 public:
  // Opens /dev/tty in raw mode; on failure (no controlling terminal, fewer
  // than 80 columns) returns null and says why in `error`.
  static std::unique_ptr<TerminalPlatform> Open(std::string& error);
  // Draws what is left and restores the terminal's modes. Safe to call twice.
  virtual void Shutdown() = 0;
};
