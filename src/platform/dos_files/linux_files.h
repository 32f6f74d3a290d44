// The DOS file services on real Linux files, for the program and its tests
// alike. Names are DOS names: found case-insensitively, "\" as a separator,
// a drive letter X: mapped by BRINDSET_DRIVE_X (read through the lookup it
// is given, so that a test console can set it).
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/dos_files.h"
#include "platform/dos_files/dos_path.h"

class LinuxFiles : public DosFiles {
 public:
  explicit LinuxFiles(dospath::EnvLookup env) : env_(std::move(env)) {}

  int FindFirst(std::string_view name, int attributeMask) override;
  int OpenForReading(std::string_view name, int& handle) override;
  int CreateForWriting(std::string_view name, int& handle) override;
  int ReadFile(int handle, char* buffer, int size, int& got) override;
  int WriteFile(int handle, std::string_view bytes) override;
  int CloseFile(int handle) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int DeleteFile(std::string_view name) override;
  void SetCrashRestore(std::string_view fileName, std::string_view backupName) override;

 private:
  dospath::Location Locate(std::string_view name);
  // The same for a name that must name one file: wildcards are refused (3).
  dospath::Location LocateFile(std::string_view name);
  // Where a located name leads: the existing entry; for a new one, the
  // name of the file that was moved away from it (so a file written again
  // after its backup keeps its name), else the name in capitals, as DOS
  // stores names.
  std::string PathFor(const dospath::Location& loc) const;

  // Files renamed away, by folder and name in capitals: their own names.
  std::map<std::string, std::string> movedAway_;
  dospath::EnvLookup env_;
};

// The DOS code for an errno value.
int DosCodeFromErrno(int err);
