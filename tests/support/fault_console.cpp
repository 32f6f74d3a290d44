#include "support/fault_console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "support/system_call_faults.h"
#include "text/text_utils.h"

// With callsLeft at 2, two calls give false and leave 1, then 0; the third and later ones give
// true, as 0 stays 0. A negative value is never touched.
bool CallIsDue(int& callsLeft) {
  if (callsLeft == 0) return true;
  if (callsLeft > 0) --callsLeft;
  return false;
}

int FaultConsole::ReadStdinByte() {
  if (CallIsDue(stdinBytesBeforeInterrupt)) throw ProgramExit{255, {}, {}};
  if (CallIsDue(stdinBytesBeforeFailure)) return kStdinFailed;
  return VirtualConsole::ReadStdinByte();
}

FaultFiles::FaultFiles(VirtualConsole& console)
    : FaultingHolder(console, *this), CountedFiles(faulting) {}

void FaultFiles::BeforeCall() {
  ++calls_;
  if (CallIsDue(callsBeforeStop)) kill(getpid(), SIGKILL);
}

bool FaultingFiles::CreateRefused(std::string_view name) {
  if (!faults_.failCreateOf.empty() && name == faults_.failCreateOf) return true;
  return CallIsDue(faults_.createsBeforeFailure);
}

DosCode FaultingFiles::OpenForReading(std::string_view name, int& handle) {
  VanishIfNamed(name);
  return ConsoleFiles::OpenForReading(name, handle);
}

DosCode FaultingFiles::CreateForWriting(std::string_view name, int& handle) {
  if (CreateRefused(name)) return dos::kAccessDenied;
  return ConsoleFiles::CreateForWriting(name, handle);
}

DosCode FaultingFiles::ReadFile(int handle, char* buffer, int size, int& got) {
  if (CallIsDue(faults_.readsBeforeFailure)) return dos::kDiskReadError;
  return ConsoleFiles::ReadFile(handle, buffer, size, got);
}

DosCode FaultingFiles::WriteFile(int handle, std::string_view bytes) {
  if (CallIsDue(faults_.writesBeforeFailure)) return dos::kDiskWriteError;
  return ConsoleFiles::WriteFile(handle, bytes);
}

DosCode FaultingFiles::DeleteFile(std::string_view name) {
  VanishIfNamed(name);
  return ConsoleFiles::DeleteFile(name);
}

DosCode FaultingFiles::PrepareBackup(std::string_view from, std::string_view to) {
  VanishIfNamed(from);
  return ConsoleFiles::PrepareBackup(from, to);
}

DosCode FaultingFiles::CreateReplacement(std::string_view name, int& handle) {
  if (CreateRefused(name)) return dos::kAccessDenied;
  return ConsoleFiles::CreateReplacement(name, handle);
}

DosCode FaultingFiles::CommitReplacement(int handle, CommitKept& kept) {
  if (faults_.commitsBeforeFailure < 0) return ConsoleFiles::CommitReplacement(handle, kept);
  // The commit's renames fail from the chosen one on, as a folder that no
  // rename can change any more.
  FailingCall<&syscalls::Table::renameat> renames(faults_.commitsBeforeFailure + 1, EACCES, -1);
  return ConsoleFiles::CommitReplacement(handle, kept);
}

DosCode FaultingFiles::DeleteOwnFile(std::string_view name) {
  if (faults_.backupStays) return dos::kAccessDenied;
  return ConsoleFiles::DeleteOwnFile(name);
}

void FaultingFiles::VanishIfNamed(std::string_view name) {
  const std::string& vanishing = faults_.vanishingFile;
  if (vanished_ || vanishing.empty() || !SameIgnoringCase(name, vanishing)) return;
  vanished_ = ConsoleFiles::DeleteFile(name) == dos::kOk;
}
