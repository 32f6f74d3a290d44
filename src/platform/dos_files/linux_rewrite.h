// The rewrite services on real Linux files: the claim on a file's base
// name, its new version and its backup under hidden names beside it, the
// commit that gives them their names, and, at the claim, the sweep of
// what a killed process left behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files/linux_file_state.h"
#include "platform/rewrite_files.h"

class LinuxRewriteFiles : public RewriteFiles {
 public:
  explicit LinuxRewriteFiles(LinuxFileState& state) : state_(state) {}
  ~LinuxRewriteFiles() override;
  LinuxRewriteFiles(const LinuxRewriteFiles&) = delete;
  LinuxRewriteFiles& operator=(const LinuxRewriteFiles&) = delete;

  bool IsSpecialFile(std::string_view name) override;
  DosCode PrepareBackup(std::string_view from, std::string_view to) override;
  DosCode ClaimFile(std::string_view name) override;
  bool ClaimFound(std::string_view name) override;
  ClaimHeld HolderOf(std::string_view name) override;
  DosCode ReleaseFile(std::string_view name) override;
  DosCode CreateReplacement(std::string_view name, int& handle) override;
  DosCode CommitReplacement(int handle, CommitKept& kept) override;
  DosCode DeleteOwnFile(std::string_view name) override;

  // Whether a new version and a copied backup are flushed to the disk
  // before they count (always, but for a benchmark of what that costs).
  void SetFlushing(bool on) { flushing_ = on; }

 private:
  using Claim = LinuxFileState::Claim;

  // True when the name, its links followed, leads through the entry
  // `other`: replacing `other` would take the file away from the name.
  bool LeadsThrough(std::string_view name, std::string_view other);
  using Hidden = LinuxFileState::Hidden;

  // `working`: the file is an entry of the working folder (no link).
  DosCode TakeClaim(std::string_view name, const dospath::RealEntry& file, bool working,
                    Claim claim);
  // Whether the older backup, followed to its real entry, is the claim's
  // own file's entry: the commit would put the previous version over the
  // new one. The folders are told apart by what they are, not by their
  // paths (a working folder moved since its path was asked shows the old).
  bool IsClaimedEntry(Claim& claim, const dospath::RealEntry& older);
  // What a backup of the claim's file is made of and what it replaces.
  struct BackupPlan {
    dospath::RealEntry older;  // the older backup, whose name the backup takes
    EntryFacts file;           // what the file is
    // What the older backup's lookup through the claim's folder saw of
    // it (null: it is looked at when checked).
    const EntryFacts* olderSeen = nullptr;
    Descriptor opened;  // the file, open for reading, when it was opened
  };

  DosCode CopyInto(int folderFd, const std::string& from, const std::string& to);
  DosCode MakeHidden(Claim& claim, BackupPlan& plan);
  bool FileCannotBeReplaced(Claim& claim, EntryFacts& file);
  void KeepFileFacts(Claim& claim, const EntryFacts& seen);
  DosCode OpenClaimedFile(Claim& claim, BackupPlan& plan);
  DosCode PrepareBackupBeside(Claim& claim, std::string_view to);
  DosCode PlaceBackup(Claim& claim, BackupPlan& plan, std::string_view to);
  DosCode MakeNewVersion(Claim& claim, const EntryFacts& file);
  DosCode CreateHidden(Claim& claim, mode_t fileMode);
  bool GiveOwnership(Claim& claim, int handle, CommitKept& kept);
  DosCode CommitSteps(Claim& claim, int handle, CommitKept& kept);
  void RenameBackup(Claim& claim, CommitKept& kept);
  void KeepNewVersion(Claim& claim, CommitKept& kept);
  DosCode FlushHandle(int fd);
  void PublishCrashRestore(const Claim* claim);

  uid_t Me();

  LinuxFileState& state_;
  bool flushing_ = true;
  std::optional<uid_t> me_;  // the user the program runs as
};
