// Test equipment for failures. FaultFiles are the real file services on
// real files, wrapped so that a test can make one of them fail (a create
// refused, a write or a read failing after a number of calls) or a file
// vanish just before the program first touches it. FaultConsole is a
// virtual console whose standard input can fail or be interrupted, and
// which keeps every screen row that scrolls away or is cleared, so that a
// report is still there to read after the menu has redrawn the screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/virtual/console_files.h"
#include "platform/virtual/virtual_console.h"

class FaultConsole : public VirtualConsole {
 public:
  FaultConsole() { KeepTranscript(); }
  // The counters say how many calls still succeed; -1: never fails.
  int stdinBytesBeforeFailure = -1;    // then reading standard input fails
  int stdinBytesBeforeInterrupt = -1;  // then the operator interrupts (exit 255)

  int ReadStdinByte() override;
};

class FaultFiles : public ConsoleFiles {
 public:
  explicit FaultFiles(VirtualConsole& console);
  // The counters say how many calls still succeed; -1: never fails.
  std::string failCreateOf;       // creating this name (as the program holds it) is refused
  int createsBeforeFailure = -1;  // then every create is refused (access denied)
  int writesBeforeFailure = -1;   // then every write fails (disk write error)
  int readsBeforeFailure = -1;    // then every read fails (disk read error)
  // Deleted from disk, through the real file service, just before the
  // program first opens it for reading, renames it or deletes it while it
  // is there.
  std::string vanishingFile;

  int CreateForWriting(std::string_view name, int& handle) override;
  int WriteFile(int handle, std::string_view bytes) override;
  int ReadFile(int handle, char* buffer, int size, int& got) override;
  int OpenForReading(std::string_view name, int& handle) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int DeleteFile(std::string_view name) override;

 private:
  void VanishIfNamed(std::string_view name);
  bool vanished_ = false;
};

// True when the counted calls are used up; counts one call otherwise.
bool CallIsDue(int& callsLeft);
