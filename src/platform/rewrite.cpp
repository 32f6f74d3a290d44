#include "platform/rewrite.h"

#include <utility>

Rewrite BeginRewrite(RewriteFiles& files, std::string_view name, Rewrite::Hooks hooks) {
  Rewrite rewrite;
  rewrite.claimCode_ = files.ClaimFile(name);
  if (rewrite.claimCode_ == dos::kSharingViolation && hooks.held) hooks.held(files.HolderOf(name));
  if (rewrite.claimCode_ != dos::kOk) return rewrite;
  rewrite.files_ = &files;
  rewrite.name_ = std::string(name);
  rewrite.hooks_ = std::move(hooks);
  return rewrite;
}

Rewrite::Rewrite(Rewrite&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)),
      name_(std::move(other.name_)),
      backupName_(std::move(other.backupName_)),
      hooks_(std::move(other.hooks_)),
      claimCode_(other.claimCode_),
      backupMade_(other.backupMade_),
      started_(other.started_),
      committed_(other.committed_) {}

// End must run before the members are overwritten, since it needs the old name_ to release the
// claim held here.
Rewrite& Rewrite::operator=(Rewrite&& other) {  // NOLINT(performance-noexcept-move-constructor)
  if (this == &other) return *this;
  End();
  files_ = std::exchange(other.files_, nullptr);
  name_ = std::move(other.name_);
  backupName_ = std::move(other.backupName_);
  hooks_ = std::move(other.hooks_);
  claimCode_ = other.claimCode_;
  backupMade_ = other.backupMade_;
  started_ = other.started_;
  committed_ = other.committed_;
  return *this;
}

DosCode Rewrite::PrepareBackup(std::string_view backupName) {
  if (files_ == nullptr) return dos::kAccessDenied;
  DosCode code = files_->PrepareBackup(name_, backupName);
  // A failed backup leaves backupMade_ false, so End won't delete a file under that name.
  if (code != dos::kOk) return code;
  started_ = true;
  backupMade_ = true;
  backupName_ = std::string(backupName);
  return code;
}

DosCode Rewrite::CreateNewVersion(int& handle) {
  handle = -1;
  if (files_ == nullptr) return dos::kAccessDenied;
  // Set before the attempt, so that even a failed creation is cleaned up by End as unfinished.
  started_ = true;
  return files_->CreateReplacement(name_, handle);
}

DosCode Rewrite::Commit(int handle, CommitKept& kept) {
  kept = CommitKept{};
  if (files_ == nullptr) return dos::kInvalidHandle;
  DosCode code = files_->CommitReplacement(handle, kept);
  if (code != dos::kOk) return code;
  committed_ = true;
  End();
  return code;
}

void Rewrite::Note(RewriteLeft left, DosCode code) const {
  if (code != dos::kOk && hooks_.note) hooks_.note(left, code);
}

void Rewrite::End() {
  if (files_ == nullptr) return;
  RewriteFiles& files = *std::exchange(files_, nullptr);
  const bool unfinished = started_ && !committed_;
  if (unfinished && hooks_.closeFiles) hooks_.closeFiles();
  if (unfinished && backupMade_) Note(RewriteLeft::Backup, files.DeleteOwnFile(backupName_));
  // The unfinished new version goes with the claim.
  Note(unfinished ? RewriteLeft::NewVersion : RewriteLeft::Unflushed, files.ReleaseFile(name_));
}
