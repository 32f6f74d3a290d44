// The services that keep a file whole while it is rewritten: its new
// version is written beside it under a hidden name and takes the file's
// name in one step at the end, so that the name always holds a whole
// file, the previous version or the new one. Names are DOS names, as the
// file services take them (platform/dos_files.h).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/dos_files.h"

// What a commit left where it did not put a version in place, and what
// it could not carry over to the new version.
struct CommitKept {
  // A commit that failed: where the new version was kept (empty: nowhere).
  std::string newVersion;
  // A commit whose backup could not take the backup's name: where the
  // previous version is now (empty: it took the name), and why.
  std::string previous;
  bool previousHidden = false;  // under a hidden name that the next claim puts in place
  DosCode backupCode;
  // The new version could not be given the old file's owner or group: it
  // has the owner `uid`, the group `gid`, and the old mode less what the
  // owner and group it lost could do.
  bool ownerChanged = false;
  uid_t oldUid = 0;
  gid_t oldGid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
};

// The claim on a base name that another process holds.
struct ClaimHeld {
  std::string claim;  // the claim file's path
  long pid = 0;       // the process that holds its lock; 0: the system cannot tell
};

class RewriteFiles {
 public:
  virtual ~RewriteFiles() = default;

  // A rewrite changes nothing of the operator's until its commit: the file
  // and its older backup keep their bytes and their own files until the
  // new version takes the name. Every file the program makes is created
  // new under a hidden name that no other process can take first.

  // True when the name holds something that is neither a regular file nor
  // a folder (a device, a FIFO, a socket), reached directly, through a
  // drive letter or through a link: no command reads, writes or deletes it.
  virtual bool IsSpecialFile(std::string_view name) = 0;
  // Makes the backup of the file `from` that takes the name `to` when the
  // new version of `from` is committed: a second name of the file (a hard
  // link; a flushed copy where the file system has none) under a hidden
  // name beside it. Until then `to`, if it exists, is not touched, and
  // OpenForReading(to) reads the backup that waits for the name. A `from`
  // that no search for files finds (FindFirst) is refused with 2. A
  // `from` that reaches its file through `to` (`to` itself, or a link to
  // it: replacing `to` would take the file away from the name) is refused
  // with 5, as are an older `to` that the commit could not replace (a
  // folder, read-only, immutable or append-only) and a `from` that no
  // rename could replace.
  virtual DosCode PrepareBackup(std::string_view from, std::string_view to) = 0;
  // Claims the name's base (the name without its extension: a
  // configuration and a script of one base share a backup) for this
  // process until ReleaseFile: 32 while another process holds it,
  // otherwise 0 or the DOS code of why it cannot be taken. The claim is an
  // advisory lock that the kernel drops when a process ends, however it
  // ends; it holds between processes, and on a network folder where the
  // lock call allows it. A name whose new version could not take its name
  // (a mount point, a sticky folder of another owner, an append-only or
  // immutable folder or file) is refused here with 5.
  virtual DosCode ClaimFile(std::string_view name) = 0;
  // Whether the claim on the name, when it was taken, found the name's
  // file as a search for files finds one (FindFirst): false when the name
  // is not claimed.
  virtual bool ClaimFound(std::string_view name) = 0;
  // Who holds the claim on the name's base, as far as the system tells.
  virtual ClaimHeld HolderOf(std::string_view name) = 0;
  // Gives up the claim; a new version and a backup that were not put in
  // place go (a new version still open is closed). From the claim to its release the services keep
  // current what a fault that ends the process at once still removes (the hidden files of the
  // rewrite). 0, or the code of why what was left could not be removed.
  virtual DosCode ReleaseFile(std::string_view name) = 0;
  // The new version of the name: a hidden file beside it, created new,
  // open for writing (claimed with the name, if this process has not
  // claimed it yet).
  virtual DosCode CreateReplacement(std::string_view name, int& handle) = 0;
  // Puts the new version in place and closes its handle: given the owner,
  // group and mode the file had when its rewrite began, flushed, renamed over the
  // name in one step, the prepared backup renamed over the older one, the
  // folders flushed. On a failure the name and its older backup keep what
  // they held, and the new version is kept under a visible name beside
  // the file, given in `kept.newVersion` (empty when it could not be
  // kept). Once the new version has the name, the previous version is
  // never removed: a backup that cannot take its name keeps it under
  // BASE.OLD (BASE.O01 to O99) beside the file, or, failing that, under its
  // hidden name for the next claim to put in place (`kept.previous`).
  virtual DosCode CommitReplacement(int handle, CommitKept& kept) = 0;
  // Removes the backup prepared for the name `name` that has not taken
  // it; 0 also when there is none. The older backup is never touched.
  virtual DosCode DeleteOwnFile(std::string_view name) = 0;
};

// Forwards every service to another object's: a test's stand-in derives
// from it and overrides only the services it changes.
class RewriteFilesWrapper : public RewriteFiles {
 public:
  explicit RewriteFilesWrapper(RewriteFiles& target) : target_(&target) {}

  bool IsSpecialFile(std::string_view name) override { return target_->IsSpecialFile(name); }
  DosCode PrepareBackup(std::string_view from, std::string_view to) override {
    return target_->PrepareBackup(from, to);
  }
  DosCode ClaimFile(std::string_view name) override { return target_->ClaimFile(name); }
  bool ClaimFound(std::string_view name) override { return target_->ClaimFound(name); }
  ClaimHeld HolderOf(std::string_view name) override { return target_->HolderOf(name); }
  DosCode ReleaseFile(std::string_view name) override { return target_->ReleaseFile(name); }
  DosCode CreateReplacement(std::string_view name, int& handle) override {
    return target_->CreateReplacement(name, handle);
  }
  DosCode CommitReplacement(int handle, CommitKept& kept) override {
    return target_->CommitReplacement(handle, kept);
  }
  DosCode DeleteOwnFile(std::string_view name) override { return target_->DeleteOwnFile(name); }

 private:
  RewriteFiles* target_;
};
