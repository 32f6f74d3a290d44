// The DOS file services on real Linux files. Names are DOS names: found
// as given, in capitals or in small letters, "\" as a separator, a drive letter X: mapped by
// BRINDSET_DRIVE_X (through the state's lookup).
#pragma once

#include "platform/dos_files.h"
#include "platform/dos_files/linux_file_state.h"

class LinuxDosFiles : public DosFiles {
 public:
  explicit LinuxDosFiles(LinuxFileState& state) : state_(state) {}

  DosCode FindFirst(std::string_view name, int attributeMask) override;
  DosCode OpenForReading(std::string_view name, int& handle) override;
  DosCode CreateForWriting(std::string_view name, int& handle) override;
  DosCode ReadFile(int handle, char* buffer, int size, int& got) override;
  DosCode WriteFile(int handle, std::string_view bytes) override;
  DosCode CloseFile(int handle) override;
  DosCode DeleteFile(std::string_view name) override;

 private:
  LinuxFileState& state_;
};
