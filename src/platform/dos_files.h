// The DOS file services, on names as the program holds them. Every service
// returns a DosCode: 0 for success, otherwise a DOS error code (find,
// open, create, close, link, delete, claim) or the run-time code of a
// halting failure (read, write).
//
// A file is rewritten whole: its new version is written beside it under a
// hidden name and takes the file's name in one step at the end, so that
// the name always holds a whole file, the previous version or the new one.
// A name that passes through a symbolic link must stay inside the folder it
// starts from (the drive's folder, or the working folder for a name
// without a drive letter): any other link, and a link that leads nowhere,
// is refused with 5.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dos {
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kSharingViolation = 32;
// No lock can be had on the folder's file system (a network folder
// without locks): the claim is refused, never taken as won.
inline constexpr int kLockViolation = 33;
inline constexpr int kFileExists = 80;
// Run-time codes of a halting failure.
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
// Search attributes besides read-only and archive.
inline constexpr int kHiddenAttribute = 2;
inline constexpr int kDirectoryAttribute = 16;
}  // namespace dos

// The result of a file service or of one of its helpers: 0 for success,
// otherwise a DOS error code or the run-time code of a halting failure.
// It is never dropped (the compiler refuses a result left unused), and it
// is what the program keeps as the last I/O result.
class [[nodiscard]] DosCode {
 public:
  constexpr DosCode() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): from the codes above
  constexpr DosCode(int code) : code_(static_cast<std::int16_t>(code)) {}
  // NOLINTNEXTLINE(google-explicit-constructor): compared and shown as a number
  constexpr operator int() const { return code_; }
  constexpr bool Ok() const { return code_ == dos::kOk; }

 private:
  std::int16_t code_ = dos::kOk;
};

// What a commit left where it did not put a version in place, and what
// it could not carry over to the new version.
struct CommitKept {
  // A commit that failed: where the new version was kept (empty: nowhere).
  std::string newVersion;
  // A commit whose backup could not take the backup's name: where the
  // previous version is now (empty: it took the name), and why.
  std::string previous;
  bool previousHidden = false;  // under a hidden name that the next start puts in place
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

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Finds a regular file matching the name (wildcards * and ?) with the
  // attribute mask: 0 when there is one, otherwise kNoMoreFiles, or the
  // code of why the name cannot be searched.
  virtual DosCode FindFirst(std::string_view name, int attributeMask) = 0;
  virtual DosCode OpenForReading(std::string_view name, int& handle) = 0;
  // Creates the file, or empties it in place (a file that has other names
  // as well gets a new file of its own instead, so that they keep theirs).
  virtual DosCode CreateForWriting(std::string_view name, int& handle) = 0;
  // Reads up to `size` bytes; `got` 0 at the end of the file.
  virtual DosCode ReadFile(int handle, char* buffer, int size, int& got) = 0;
  // Writes all bytes or none: after a short write (a full disk, a size
  // limit) the file is cut back to where it was, and the result is 101.
  virtual DosCode WriteFile(int handle, std::string_view bytes) = 0;
  virtual DosCode CloseFile(int handle) = 0;
  // Deletes the name (a link inside the folder goes as a name: the file it
  // leads to stays under its own). A read-only file stays (5).
  virtual DosCode DeleteFile(std::string_view name) = 0;

  // --- keeping a file whole ---
  //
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
  // OpenForReading(to) reads the backup that waits for the name. An older
  // `to` that the commit could not replace (a folder, read-only,
  // immutable or append-only) is refused with 5, as is a `from` that no
  // rename could replace.
  virtual DosCode PrepareBackup(std::string_view from, std::string_view to) = 0;
  // True when the name, its links followed, leads through the entry
  // `other`: replacing `other` would take the file away from the name.
  virtual bool LeadsThrough(std::string_view name, std::string_view other) = 0;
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
  // Puts the new version in place and closes its handle: given the old
  // file's owner, group and mode, flushed to the disk, renamed over the
  // name in one step, the prepared backup renamed over the older one, the
  // folders flushed. On a failure the name and its older backup keep what
  // they held, and the new version is kept under a visible name beside
  // the file, given in `kept.newVersion` (empty when it could not be
  // kept). Once the new version has the name, the previous version is
  // never removed: a backup that cannot take its name keeps it under
  // BASE.OLD (BASE.O01 to O99) beside the file, or, failing that, under its
  // hidden name for the next start to put in place (`kept.previous`).
  virtual DosCode CommitReplacement(int handle, CommitKept& kept) = 0;
  // Removes the backup prepared for the name `name` that has not taken
  // it; 0 also when there is none. The older backup is never touched.
  virtual DosCode DeleteOwnFile(std::string_view name) = 0;
  // Completes or removes what a process that was killed left behind, in
  // the working folder and the drives' folders: only entries of the exact
  // names the program makes, regular files of the user it runs as, of a
  // base name whose claim it holds meanwhile. A new version goes; a backup
  // that is still a second name of its file goes; a backup that is the
  // only name of the previous version (a kill between the commit's two
  // renames) takes the backup's name, or BASE.OLD where it cannot (or,
  // for another user's file, which root's rewrite of that user's file
  // links as its backup, BASE.OLD only). Their names change; they are
  // never opened.
  virtual void SweepLeftovers() = 0;
};

// What a put-back could not clear away (it goes at the next start), or
// what a commit could not finish.
enum class RewriteLeft {
  Backup,      // the backup made for the rewrite, under its hidden name
  NewVersion,  // the unfinished new version, under its hidden name
  Unflushed,   // a commit's folders, which could not be flushed to the disk
};

// One rewrite of a file, from its claim to its commit. It holds the claim
// on the file's base name, the backup waiting for its name and the new
// version; through them the file services keep current what a fault
// signal's handler still removes. Unless its commit succeeded, it puts
// everything back when it goes out of scope, however the scope is left:
// the command's handles on its files close, the hidden files and the
// claim go, and the file and its older backup stay as they were.
class Rewrite {
 public:
  struct Hooks {
    // Closes the command's own handles on the rewrite's files before
    // they are put back (only once a backup or a new version was made).
    std::function<void()> closeFiles;
    // Notes what could not be cleared away, with its DOS code.
    std::function<void(RewriteLeft, DosCode)> note;
    // Told of the holder of a claim that another process holds (32).
    std::function<void(const ClaimHeld&)> held;
  };

  Rewrite() = default;  // holds nothing
  Rewrite(Rewrite&& other) noexcept;
  // It ends the rewrite it replaces, which a test's power loss may throw
  // out of, as the destructor may.
  Rewrite& operator=(Rewrite&& other);  // NOLINT(performance-noexcept-move-constructor)
  Rewrite(const Rewrite&) = delete;
  Rewrite& operator=(const Rewrite&) = delete;
  // The file services never throw; a test's stand-in for a process that
  // dies (a power loss) may, and is let through.
  ~Rewrite() noexcept(false) { End(); }

  // 0 when the claim was taken; otherwise its code, and the rewrite holds
  // nothing.
  DosCode ClaimCode() const { return claimCode_; }
  bool Holds() const { return files_ != nullptr; }
  // The backup that takes the name `backupName` in the commit.
  [[nodiscard]] DosCode PrepareBackup(std::string_view backupName);
  // The new version, open for writing.
  DosCode CreateNewVersion(int& handle);
  // Puts the new version (open as `handle`, closed either way) in place,
  // then gives up the claim. On a failure nothing is put back yet:
  // `kept.newVersion` names where the new version was kept (empty:
  // nowhere). On success `kept` tells what did not take its name.
  DosCode Commit(int handle, CommitKept& kept);
  // Ends the rewrite now: puts back what was not committed and gives up
  // the claim. Nothing happens a second time.
  void End();

 private:
  friend Rewrite BeginRewrite(DosFiles& files, std::string_view name, Hooks hooks);
  void Note(RewriteLeft left, DosCode code) const;

  DosFiles* files_ = nullptr;
  std::string name_;
  std::string backupName_;
  Hooks hooks_;
  DosCode claimCode_;
  bool backupMade_ = false;
  bool started_ = false;  // a backup or a new version was asked for
  bool committed_ = false;
};

// Claims the name for its rewrite (ClaimFile). A claim that is refused
// gives a rewrite that holds nothing, with the claim's code.
[[nodiscard]] Rewrite BeginRewrite(DosFiles& files, std::string_view name, Rewrite::Hooks hooks);
