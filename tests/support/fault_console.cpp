#include "support/fault_console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "support/system_call_faults.h"
#include "text/text_utils.h"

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

FaultFiles::FaultFiles(VirtualConsole& console) : ConsoleFiles(console) {}

void FaultFiles::Count() {
  ++calls_;
  if (CallIsDue(callsBeforeStop)) kill(getpid(), SIGKILL);
}

bool FaultFiles::CreateRefused(std::string_view name) {
  if (!failCreateOf.empty() && name == failCreateOf) return true;
  return CallIsDue(createsBeforeFailure);
}

DosCode FaultFiles::FindFirst(std::string_view name, int attributeMask) {
  Count();
  return LinuxFiles::FindFirst(name, attributeMask);
}

DosCode FaultFiles::OpenForReading(std::string_view name, int& handle) {
  Count();
  VanishIfNamed(name);
  return LinuxFiles::OpenForReading(name, handle);
}

DosCode FaultFiles::CreateForWriting(std::string_view name, int& handle) {
  Count();
  if (CreateRefused(name)) return dos::kAccessDenied;
  return LinuxFiles::CreateForWriting(name, handle);
}

DosCode FaultFiles::ReadFile(int handle, char* buffer, int size, int& got) {
  Count();
  if (CallIsDue(readsBeforeFailure)) return dos::kDiskReadError;
  return LinuxFiles::ReadFile(handle, buffer, size, got);
}

DosCode FaultFiles::WriteFile(int handle, std::string_view bytes) {
  Count();
  if (CallIsDue(writesBeforeFailure)) return dos::kDiskWriteError;
  return LinuxFiles::WriteFile(handle, bytes);
}

DosCode FaultFiles::CloseFile(int handle) {
  Count();
  return LinuxFiles::CloseFile(handle);
}

DosCode FaultFiles::DeleteFile(std::string_view name) {
  Count();
  VanishIfNamed(name);
  return LinuxFiles::DeleteFile(name);
}

bool FaultFiles::IsSpecialFile(std::string_view name) {
  Count();
  return LinuxFiles::IsSpecialFile(name);
}

DosCode FaultFiles::PrepareBackup(std::string_view from, std::string_view to) {
  Count();
  VanishIfNamed(from);
  return LinuxFiles::PrepareBackup(from, to);
}

bool FaultFiles::LeadsThrough(std::string_view name, std::string_view other) {
  Count();
  return LinuxFiles::LeadsThrough(name, other);
}

DosCode FaultFiles::ClaimFile(std::string_view name) {
  Count();
  return LinuxFiles::ClaimFile(name);
}

DosCode FaultFiles::ReleaseFile(std::string_view name) {
  Count();
  return LinuxFiles::ReleaseFile(name);
}

DosCode FaultFiles::CreateReplacement(std::string_view name, int& handle) {
  Count();
  if (CreateRefused(name)) return dos::kAccessDenied;
  return LinuxFiles::CreateReplacement(name, handle);
}

DosCode FaultFiles::CommitReplacement(int handle, CommitKept& kept) {
  Count();
  if (commitsBeforeFailure < 0) return LinuxFiles::CommitReplacement(handle, kept);
  // The commit's renames fail from the chosen one on, as a folder that no
  // rename can change any more.
  FailingCall<&syscalls::Table::renameat> renames(commitsBeforeFailure + 1, EACCES, -1);
  return LinuxFiles::CommitReplacement(handle, kept);
}

DosCode FaultFiles::DeleteOwnFile(std::string_view name) {
  Count();
  if (backupStays) return dos::kAccessDenied;
  return LinuxFiles::DeleteOwnFile(name);
}

void FaultFiles::SweepLeftovers() {
  Count();
  LinuxFiles::SweepLeftovers();
}

void FaultFiles::VanishIfNamed(std::string_view name) {
  if (vanished_ || vanishingFile.empty() || !SameIgnoringCase(name, vanishingFile)) return;
  vanished_ = LinuxFiles::DeleteFile(name) == dos::kOk;
}
