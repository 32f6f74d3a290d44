// A virtual console for the tests of failures: its file services are the
// real ones on real files, wrapped so that a test can make one of them fail
// (a create refused, a write or a read failing after a number of calls), a
// file vanish just before the program first touches it, or standard input
// fail or be interrupted. It also keeps every screen row that scrolls away
// or is cleared, so that a report is still there to read after the menu has
// redrawn the screen.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/platform.h"
#include "platform/virtual_console.h"

class FaultConsole : public VirtualConsole {
 public:
  // The counters say how many calls still succeed; -1: never fails.
  std::string failCreateOf;            // creating this name (as the program holds it) is refused
  int createsBeforeFailure = -1;       // then every create is refused (access denied)
  int writesBeforeFailure = -1;        // then every write fails (disk write error)
  int readsBeforeFailure = -1;         // then every read fails (disk read error)
  int stdinBytesBeforeFailure = -1;    // then reading standard input fails
  int stdinBytesBeforeInterrupt = -1;  // then the operator interrupts (exit 255)
  // Deleted from disk, through the real file service, just before the
  // program first opens it for reading, renames it or deletes it while it
  // is there.
  std::string vanishingFile;

  int CreateForWriting(std::string_view name, int& handle) override {
    if (!failCreateOf.empty() && name == failCreateOf) return dos::kAccessDenied;
    if (Due(createsBeforeFailure)) return dos::kAccessDenied;
    return VirtualConsole::CreateForWriting(name, handle);
  }
  int WriteFile(int handle, std::string_view bytes) override {
    if (Due(writesBeforeFailure)) return dos::kDiskWriteError;
    return VirtualConsole::WriteFile(handle, bytes);
  }
  int ReadFile(int handle, char* buffer, int size, int& got) override {
    if (Due(readsBeforeFailure)) return dos::kDiskReadError;
    return VirtualConsole::ReadFile(handle, buffer, size, got);
  }
  int OpenForReading(std::string_view name, int& handle) override {
    VanishIfNamed(name);
    return VirtualConsole::OpenForReading(name, handle);
  }
  int RenameFile(std::string_view from, std::string_view to) override {
    VanishIfNamed(from);
    return VirtualConsole::RenameFile(from, to);
  }
  int DeleteFile(std::string_view name) override {
    VanishIfNamed(name);
    return VirtualConsole::DeleteFile(name);
  }
  int ReadStdinByte() override {
    if (Due(stdinBytesBeforeInterrupt)) throw ProgramExit{255, {}};
    if (Due(stdinBytesBeforeFailure)) return -2;
    return VirtualConsole::ReadStdinByte();
  }

  void ScrollWindowUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t rows) override {
    int window = std::min<int>(rows, Rows());
    int leaving = (lines == 0 || lines >= window) ? window : lines;
    for (int row = 1; row <= leaving; ++row) scrolledAway_.push_back(Line(row));
    VirtualConsole::ScrollWindowUp(lines, attribute, rows);
  }

  // Every row the screen has shown, oldest first: those scrolled away or
  // cleared, then the screen as it is now.
  std::vector<std::string> Transcript() const {
    std::vector<std::string> all = scrolledAway_;
    for (const std::string& row : Lines()) all.push_back(row);
    return all;
  }
  bool Showed(std::string_view line) const {
    std::vector<std::string> all = Transcript();
    return std::find(all.begin(), all.end(), line) != all.end();
  }

 private:
  // True when the counted calls are used up; counts one call otherwise.
  static bool Due(int& callsLeft) {
    if (callsLeft == 0) return true;
    if (callsLeft > 0) --callsLeft;
    return false;
  }
  void VanishIfNamed(std::string_view name) {
    if (vanished_ || vanishingFile.empty() || !dospath::SameIgnoringCase(name, vanishingFile)) {
      return;
    }
    vanished_ = VirtualConsole::DeleteFile(name) == dos::kOk;
  }

  bool vanished_ = false;
  std::vector<std::string> scrolledAway_;
};
