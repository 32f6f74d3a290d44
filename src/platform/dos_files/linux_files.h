// The DOS file services on real Linux files, for the program and its tests
// alike. Names are DOS names: found case-insensitively, "\" as a separator,
// a drive letter X: mapped by BRINDSET_DRIVE_X (read through the lookup it
// is given, so that a test console can set it).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>

#include "platform/dos_files.h"
#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/real_path.h"

class LinuxFiles : public DosFiles {
 public:
  explicit LinuxFiles(dospath::EnvLookup env) : env_(std::move(env)) {}
  ~LinuxFiles() override;
  LinuxFiles(const LinuxFiles&) = delete;
  LinuxFiles& operator=(const LinuxFiles&) = delete;

  int FindFirst(std::string_view name, int attributeMask) override;
  int OpenForReading(std::string_view name, int& handle) override;
  int CreateForWriting(std::string_view name, int& handle) override;
  int ReadFile(int handle, char* buffer, int size, int& got) override;
  int WriteFile(int handle, std::string_view bytes) override;
  int CloseFile(int handle) override;
  int DeleteFile(std::string_view name) override;
  int LinkFile(std::string_view from, std::string_view to) override;
  bool LeadsThrough(std::string_view name, std::string_view other) override;
  int ClaimFile(std::string_view name) override;
  int ReleaseFile(std::string_view name) override;
  int CreateReplacement(std::string_view name, int& handle) override;
  int CommitReplacement(int handle) override;
  int DeleteOwnFile(std::string_view name) override;
  void SweepLeftovers() override;
  void SetCrashRestore(std::string_view fileName, std::string_view backupName) override;

  // Whether a new version and a copied backup are flushed to the disk
  // before they count (always, but for a benchmark of what that costs).
  void SetFlushing(bool on) { flushing_ = on; }

 private:
  // A name claimed by this process: its companion (the lock, and the new
  // version once one is asked for) and the file it is to replace.
  struct Claim {
    std::string target;     // the real path of the file
    std::string companion;  // the real path of the companion
    int fd = -1;            // holds the lock
    dev_t dev = 0;
    ino_t ino = 0;
    int replacement = -1;  // the new version's handle, while open
    bool committed = false;
  };
  // A file this process made under a name (a backup).
  struct Made {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
  };

  dospath::Location Locate(std::string_view name);
  // The same for a name that must name one file: wildcards are refused (3).
  dospath::Location LocateFile(std::string_view name);
  // Where a name leads, its links followed: the existing entry, or a new
  // one in capitals, as DOS stores names.
  dospath::RealEntry Resolve(std::string_view name);
  int CopyInto(const std::string& from, const std::string& to);
  void Record(std::string_view name, const std::string& path);
  Claim* ClaimOfHandle(int handle);

  std::map<std::string, Claim, std::less<>> claims_;  // by the name as the program holds it
  std::map<std::string, Made, std::less<>> made_;
  dospath::EnvLookup env_;
  bool flushing_ = true;
};

// The DOS code for an errno value.
int DosCodeFromErrno(int err);
