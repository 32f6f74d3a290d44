#include "support/fault_console.h"

#include "text/text_utils.h"

bool CallIsDue(int& callsLeft) {
  if (callsLeft == 0) return true;
  if (callsLeft > 0) --callsLeft;
  return false;
}

int FaultConsole::ReadStdinByte() {
  if (CallIsDue(stdinBytesBeforeInterrupt)) throw ProgramExit{255, {}};
  if (CallIsDue(stdinBytesBeforeFailure)) return kStdinFailed;
  return VirtualConsole::ReadStdinByte();
}

FaultFiles::FaultFiles(VirtualConsole& console) : ConsoleFiles(console) {}

int FaultFiles::CreateForWriting(std::string_view name, int& handle) {
  if (!failCreateOf.empty() && name == failCreateOf) return dos::kAccessDenied;
  if (CallIsDue(createsBeforeFailure)) return dos::kAccessDenied;
  return LinuxFiles::CreateForWriting(name, handle);
}

int FaultFiles::WriteFile(int handle, std::string_view bytes) {
  if (CallIsDue(writesBeforeFailure)) return dos::kDiskWriteError;
  return LinuxFiles::WriteFile(handle, bytes);
}

int FaultFiles::ReadFile(int handle, char* buffer, int size, int& got) {
  if (CallIsDue(readsBeforeFailure)) return dos::kDiskReadError;
  return LinuxFiles::ReadFile(handle, buffer, size, got);
}

int FaultFiles::OpenForReading(std::string_view name, int& handle) {
  VanishIfNamed(name);
  return LinuxFiles::OpenForReading(name, handle);
}

int FaultFiles::RenameFile(std::string_view from, std::string_view to) {
  VanishIfNamed(from);
  return LinuxFiles::RenameFile(from, to);
}

int FaultFiles::DeleteFile(std::string_view name) {
  VanishIfNamed(name);
  return LinuxFiles::DeleteFile(name);
}

void FaultFiles::VanishIfNamed(std::string_view name) {
  if (vanished_ || vanishingFile.empty() || !SameIgnoringCase(name, vanishingFile)) return;
  vanished_ = LinuxFiles::DeleteFile(name) == dos::kOk;
}
