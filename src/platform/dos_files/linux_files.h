// The DOS file services on real Linux files, for the program and its tests
// alike. Names are DOS names: found case-insensitively, "\" as a separator,
// a drive letter X: mapped by BRINDSET_DRIVE_X (read through the lookup it
// is given, so that a test console can set it).
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/dos_files.h"
#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/real_path.h"

// What the checks of a rewrite ask of an entry or a folder, all from one
// statx: its file system, owner, type and mode, its mount, and whether
// its attributes fix its entries (immutable or append-only) where the file
// system tells that there.
struct EntryFacts {
  bool ok = false;  // it could be looked at
  dev_t dev = 0;
  uid_t uid = 0;
  mode_t mode = 0;
  std::optional<unsigned long long> mount;
  std::optional<bool> fixed;
};

// The folder of a rewrite, looked at once through the descriptor that the
// rewrite holds open: the checks of the backup and of the new version ask
// it again of that descriptor, never of a path that may lead elsewhere.
struct FolderFacts {
  bool looked = false;
  EntryFacts facts;
  bool fixed = false;            // its attributes keep its entries as they are
  std::optional<bool> readOnly;  // on a file system mounted read-only
};

class LinuxFiles : public DosFiles {
 public:
  explicit LinuxFiles(dospath::EnvLookup env) : env_(std::move(env)) {}
  ~LinuxFiles() override;
  LinuxFiles(const LinuxFiles&) = delete;
  LinuxFiles& operator=(const LinuxFiles&) = delete;

  DosCode FindFirst(std::string_view name, int attributeMask) override;
  DosCode OpenForReading(std::string_view name, int& handle) override;
  DosCode CreateForWriting(std::string_view name, int& handle) override;
  DosCode ReadFile(int handle, char* buffer, int size, int& got) override;
  DosCode WriteFile(int handle, std::string_view bytes) override;
  DosCode CloseFile(int handle) override;
  DosCode DeleteFile(std::string_view name) override;
  bool IsSpecialFile(std::string_view name) override;
  DosCode PrepareBackup(std::string_view from, std::string_view to) override;
  bool LeadsThrough(std::string_view name, std::string_view other) override;
  DosCode ClaimFile(std::string_view name) override;
  ClaimHeld HolderOf(std::string_view name) override;
  DosCode ReleaseFile(std::string_view name) override;
  DosCode CreateReplacement(std::string_view name, int& handle) override;
  DosCode CommitReplacement(int handle, CommitKept& kept) override;
  DosCode DeleteOwnFile(std::string_view name) override;
  void SweepLeftovers() override;

  // Whether a new version and a copied backup are flushed to the disk
  // before they count (always, but for a benchmark of what that costs).
  void SetFlushing(bool on) { flushing_ = on; }

 private:
  // A hidden file of this process's: its entry in the claim's folder and
  // which file it must still be.
  struct Hidden {
    std::string entry;  // empty: none
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;  // the mode this process gave it
  };
  // A base name claimed by this process, and the rewrite of the file it
  // was claimed for: its new version and the backup waiting for its name.
  struct Claim {
    int folderFd = -1;
    FolderFacts folderFacts;  // asked of folderFd once
    std::string folder;       // the real folder of the file
    std::string entry;        // the file's entry there
    std::string claimEntry;   // the claim's entry there
    int lockFd = -1;          // holds the lock
    dev_t lockDev = 0;
    ino_t lockIno = 0;
    std::string part;  // the random part of this rewrite's hidden names
    Hidden newVersion;
    int replacement = -1;    // the new version's handle, while open
    bool handedOut = false;  // the new version was given to the command
    Hidden backup;
    std::string backupName;            // as the program holds it
    int backupFolderFd = -1;           // the older backup's folder (folderFd when beside the file)
    std::string backupEntry;           // the older backup's entry, to be replaced
    std::optional<mode_t> createMode;  // what the umask leaves of 0666, asked once
    bool committed = false;
    bool backupLeft = false;  // the backup could not be removed: its new version stays too
    DosCode trouble;          // what the commit could not finish after the rename
  };

  dospath::Location Locate(std::string_view name);
  // The same for a name that must name one file: wildcards are refused (3).
  dospath::Location LocateFile(std::string_view name);
  // Where a name leads, its links followed: the existing entry, or a new
  // one in capitals, as DOS stores names.
  dospath::RealEntry Resolve(std::string_view name);
  // The same, the real folders already asked for in this call known.
  dospath::RealEntry Resolve(std::string_view name, dospath::RealFolders& folders);
  DosCode TakeClaim(std::string_view name, const dospath::RealEntry& file);
  DosCode CopyInto(const std::string& from, int folderFd, const std::string& to);
  DosCode MakeHidden(Claim& claim, const std::string& source);
  DosCode PlaceBackup(Claim& claim, const dospath::RealEntry& source,
                      const dospath::RealEntry& older, std::string_view to, const EntryFacts& file);
  DosCode MakeNewVersion(Claim& claim, const EntryFacts& file);
  DosCode CreateHidden(Claim& claim, mode_t mode);
  bool GiveOwnership(Claim& claim, int handle, CommitKept& kept);
  DosCode CommitSteps(Claim& claim, int handle, CommitKept& kept);
  void RenameBackup(Claim& claim, CommitKept& kept);
  void KeepNewVersion(Claim& claim, CommitKept& kept);
  DosCode FlushHandle(int fd);
  Claim* ClaimOfHandle(int handle);
  Claim* ClaimOfBackup(std::string_view backupName);
  void PublishCrashRestore(const Claim* claim);

  std::map<std::string, Claim, std::less<>> claims_;  // by the name as the program holds it
  dospath::EnvLookup env_;
  bool flushing_ = true;
};

// The DOS code for an errno value.
DosCode DosCodeFromErrno(int err);
// The result of the system call just made, which succeeded or not: 0, or
// the DOS code of its errno. Called right after the call, before anything
// else can change errno.
DosCode SystemResult(bool succeeded);
