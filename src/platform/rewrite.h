// One rewrite of a file as a scoped object over the rewrite services.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/rewrite_files.h"

// What a put-back could not clear away (it goes at the next claim), or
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
  // Whether the claim found the file (ClaimFound); false when it holds
  // nothing.
  bool FileFound() const { return files_ != nullptr && files_->ClaimFound(name_); }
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
  friend Rewrite BeginRewrite(RewriteFiles& files, std::string_view name, Hooks hooks);
  void Note(RewriteLeft left, DosCode code) const;

  RewriteFiles* files_ = nullptr;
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
[[nodiscard]] Rewrite BeginRewrite(RewriteFiles& files, std::string_view name,
                                   Rewrite::Hooks hooks);
