#include "files/command_rewrite.h"

#include <string>

#include "console/prompts.h"
#include "files/file_names.h"
#include "files/text_file.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kKeptAs = "The new version is kept as ";
constexpr const char* kPreviousAs = "The previous version is kept as ";

// A mode as four octal digits, as chmod takes it.
std::string OctalMode(mode_t mode) {
  std::string text = "0000";
  for (int i = 3; i >= 0; --i, mode >>= 3)
    text[static_cast<std::size_t>(i)] = static_cast<char>('0' + (mode & 7));
  return text;
}

std::string CodeText(DosCode code) { return " (DOS code " + std::to_string(code.Value()) + ")"; }

// What a put-back of the rewrite of `name` left, as standard error says it.
std::string LeftOver(RewriteLeft left, const std::string& name) {
  switch (left) {
    case RewriteLeft::Backup:
      return name + " and " + BackupNameOf(name).Str() +
             " hold what they held; the backup made by this run, left beside them under a "
             "hidden name, goes with the new version left beside it at the next rewrite of " +
             name + ": it could not be removed";
    case RewriteLeft::NewVersion:
      return name +
             " holds its previous version; its unfinished new version, left beside it, goes at "
             "the next rewrite of " +
             name + ": it could not be removed";
    case RewriteLeft::Unflushed: break;
  }
  return name +
         " holds its new version, but its folder could not be flushed to the disk: after a "
         "power loss it may hold the previous one";
}

}  // namespace

// The command's handles on the rewrite's files go before the files do;
// not silent: the run ends with the note on standard error.
Rewrite::Hooks RewriteHooksFor(Context& ctx, const std::string& name) {
  Rewrite::Hooks hooks;
  hooks.closeFiles = [&ctx] {
    AbandonText(ctx, ctx.state.OutputFile);
    AbandonText(ctx, ctx.state.InputFile);
  };
  hooks.note = [&ctx, name](RewriteLeft left, DosCode code) {
    ctx.state.PutBackTrouble += "brindset: " + LeftOver(left, name) + CodeText(code) + "\n";
  };
  hooks.held = [&ctx, name](const ClaimHeld& held) {
    const std::string who = held.pid > 0
                                ? "another brindset (process " + std::to_string(held.pid) + ")"
                                : "another brindset";
    ctx.state.Notices += "brindset: " + name + " is being rewritten by " + who + ", which holds " +
                         held.claim + "\n";
  };
  return hooks;
}

namespace {

// The new version that could not take the file's name keeps the
// operator's answers: standard error says where.
void NoteKeptVersion(Context& ctx, const std::string& kept) {
  ctx.state.PutBackTrouble += "brindset: " + ctx.state.CurrentFileName.Str() +
                              " holds its previous version; " +
                              (kept.empty() ? "the new version could not be kept under any name"
                                            : "the new version is kept as " + kept) +
                              "\n";
}

// The same on the screen.
void ShowKeptVersion(Context& ctx, const std::string& kept) {
  if (kept.empty()) return;
  ShowLine(ctx);  // the last answer may end its prompt's row
  ShowLine(ctx, Join({kKeptAs, kept, "."}).View());
}

// The backup that could not take its name: the file holds the new version
// and the previous one is kept where `kept` says; standard error says
// where.
void NoteKeptPrevious(Context& ctx, const CommitKept& kept) {
  ProgramState& s = ctx.state;
  const std::string name = s.CurrentFileName.Str();
  std::string where = kept.previousHidden
                          ? "is left as " + kept.previous + ", which the next rewrite of " + name +
                                " renames to " + BackupNameOf(name).Str()
                          : "is kept as " + kept.previous;
  s.PutBackTrouble += "brindset: " + name + " holds its new version; " + BackupNameOf(name).Str() +
                      " could not take the previous version" + CodeText(kept.backupCode) +
                      ", which " + where + "\n";
}

// The screen reports the failed backup with its code, after where the
// previous version is kept.
void ShowKeptPrevious(Context& ctx, const CommitKept& kept) {
  ShowLine(ctx);
  if (!kept.previousHidden) ShowLine(ctx, Join({kPreviousAs, kept.previous, "."}).View());
  ctx.state.LastIoResult = kept.backupCode;
  ReportBackupFailure(ctx);
}

// An owner or group that the new version could not keep, on standard error.
void TellOwnerChange(Context& ctx, const CommitKept& kept) {
  if (!kept.ownerChanged) return;
  ctx.state.Notices += "brindset: " + ctx.state.CurrentFileName.Str() +
                       " could not keep its owner and group (uid " + std::to_string(kept.oldUid) +
                       ", gid " + std::to_string(kept.oldGid) + "): it is now uid " +
                       std::to_string(kept.uid) + ", gid " + std::to_string(kept.gid) + ", mode " +
                       OctalMode(kept.mode) + "\n";
}

}  // namespace

Rewrite BeginRewrite(Context& ctx, ClaimRefusal refusal) {
  ProgramState& s = ctx.state;
  const std::string name = s.CurrentFileName.Str();
  Rewrite rewrite = BeginRewrite(ctx.rewrites, name, RewriteHooksFor(ctx, name));
  s.LastIoResult = rewrite.ClaimCode();
  if (s.LastIoResult == dos::kOk) return rewrite;
  // No claim is taken for a device, a FIFO or a socket (5): only then is
  // the name asked about, to report it as a file that cannot be opened.
  if (s.LastIoResult == dos::kAccessDenied && RefuseSpecialFile(ctx)) return Rewrite();
  if (refusal == ClaimRefusal::AsFound) {
    refusal = FileExists(ctx, name) ? ClaimRefusal::AsBackup : ClaimRefusal::AsCreate;
  }
  if (refusal == ClaimRefusal::AsBackup) {
    ReportBackupFailure(ctx);
  } else if (s.LastIoResult != dos::kPathNotFound) {
    ReportUnableToOpen(ctx);
  }
  return rewrite;
}

// A claim that was not taken: the create is refused with its code.
bool RefuseUnclaimed(Context& ctx, const Rewrite& claim) {
  if (claim.ClaimCode() == dos::kOk) return false;
  ctx.state.LastIoResult = claim.ClaimCode();
  ReportUnableToOpen(ctx);
  return true;
}

void CreateNewVersion(Context& ctx, Rewrite& rewrite) {
  ProgramState& s = ctx.state;
  if (RefuseUnclaimed(ctx, rewrite)) return;
  s.LastIoResult = CreateTextReplacement(ctx, s.OutputFile, rewrite);
  if (s.LastIoResult != dos::kOk) ReportUnableToOpen(ctx);
}

void CreateClaimedFile(Context& ctx, const Rewrite& claim) {
  if (!RefuseUnclaimed(ctx, claim)) CreateOutputFile(ctx);
}

CommitEnd CommitAndNote(Context& ctx, Rewrite& rewrite, CommitKept& kept) {
  if (CommitText(ctx, ctx.state.OutputFile, rewrite, kept) != dos::kOk) {
    NoteKeptVersion(ctx, kept.newVersion);
    return CommitEnd::Failed;
  }
  TellOwnerChange(ctx, kept);
  if (kept.previous.empty()) return CommitEnd::InPlace;
  NoteKeptPrevious(ctx, kept);
  return CommitEnd::PreviousKept;
}

void CommitRewrite(Context& ctx, Rewrite& rewrite) {
  CommitKept kept;
  switch (CommitAndNote(ctx, rewrite, kept)) {
    case CommitEnd::InPlace: return;
    case CommitEnd::PreviousKept: ShowKeptPrevious(ctx, kept); return;
    case CommitEnd::Failed:
      ShowKeptVersion(ctx, kept.newVersion);
      HaltWithRuntimeError(dos::kDiskWriteError, "CommitRewrite");
  }
}
