// Test equipment for failures. FaultFiles are the real file services on
// real files, wrapped so that a test can make one of them fail (a create
// refused, a write or a read failing after a number of calls, a clean-up
// refused, a backup that will not go), a file vanish just before the program first touches it, or
// the process stop dead at a file service, as a SIGKILL stops it.
// FaultConsole is a virtual console whose standard input can fail or be
// interrupted, and which keeps every screen row that scrolls away or is
// cleared, so that a report is still there to read after the menu has
// redrawn the screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/virtual/virtual_console.h"
#include "support/console_files.h"
#include "support/counted_files.h"

class FaultConsole : public VirtualConsole {
 public:
  FaultConsole() { KeepTranscript(); }
  // The counters say how many calls still succeed; -1: never fails.
  int stdinBytesBeforeFailure = -1;    // then reading standard input fails
  int stdinBytesBeforeInterrupt = -1;  // then the operator interrupts (exit 255)

  int ReadStdinByte() override;
};

// What FaultFiles change of the real services: the calls that fail on
// request, and a file that vanishes.
class FaultFiles;
class FaultingFiles : public ConsoleFiles {
 public:
  FaultingFiles(VirtualConsole& console, FaultFiles& faults)
      : ConsoleFiles(console), faults_(faults) {}

  DosCode OpenForReading(std::string_view name, int& handle) override;
  DosCode CreateForWriting(std::string_view name, int& handle) override;
  DosCode ReadFile(int handle, char* buffer, int size, int& got) override;
  DosCode WriteFile(int handle, std::string_view bytes) override;
  DosCode DeleteFile(std::string_view name) override;
  DosCode PrepareBackup(std::string_view from, std::string_view to) override;
  DosCode CreateReplacement(std::string_view name, int& handle) override;
  DosCode CommitReplacement(int handle, CommitKept& kept) override;
  DosCode DeleteOwnFile(std::string_view name) override;

 private:
  void VanishIfNamed(std::string_view name);
  bool CreateRefused(std::string_view name);
  FaultFiles& faults_;
  bool vanished_ = false;
};

// The services that a FaultFiles counts, made before the counting.
struct FaultingHolder {
  FaultingHolder(VirtualConsole& console, FaultFiles& faults) : faulting(console, faults) {}
  FaultingFiles faulting;
};

// Every call of a file service counted, then made by FaultingFiles.
class FaultFiles : private FaultingHolder, public CountedFiles {
 public:
  explicit FaultFiles(VirtualConsole& console);
  // The counters say how many calls still succeed; -1: never fails.
  std::string failCreateOf;       // creating this name (as the program holds it) is refused
  int createsBeforeFailure = -1;  // then every create is refused (access denied)
  int writesBeforeFailure = -1;   // then every write fails (disk write error)
  int readsBeforeFailure = -1;    // then every read fails (disk read error)
  int commitsBeforeFailure = -1;  // renames of a commit; then every rename of it fails (5)
  bool backupStays = false;       // removing the backup made by this run fails (5)
  // Then the process is killed at the next call of any file service.
  int callsBeforeStop = -1;
  // Deleted from disk, through the real file service, just before the
  // program first opens it for reading, links it or deletes it while it
  // is there.
  std::string vanishingFile;

  // The file services called so far.
  int Calls() const { return calls_; }

 protected:
  void BeforeCall() override;

 private:
  int calls_ = 0;
};

// True when the counted calls are used up; counts one call otherwise.
bool CallIsDue(int& callsLeft);
