#include "files/restore.h"

#include <string>

#include "console/prompts.h"
#include "files/file_names.h"
#include "files/text_file.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kKeptAs = "The new version is kept as ";

// What a put-back of the rewrite of `name` left, as standard error says it.
std::string LeftOver(RewriteLeft left, const std::string& name) {
  switch (left) {
    case RewriteLeft::Backup:
      return name + " and " + BackupNameOf(name).Str() +
             " hold what they held; the backup made by this run, left beside them under a "
             "hidden name, goes at the next start: it could not be removed";
    case RewriteLeft::NewVersion:
      return name +
             " holds its previous version; its unfinished new version, left beside it, goes at "
             "the next start: it could not be removed";
    case RewriteLeft::Claim: break;
  }
  return "what the rewrite of " + name +
         " left beside it under a hidden name goes at the next start: it could not be removed "
         "or put in place";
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
    ctx.state.PutBackTrouble +=
        "brindset: " + LeftOver(left, name) + " (DOS code " + std::to_string(code) + ")\n";
  };
  return hooks;
}

namespace {

// The new version that could not take the file's name keeps the
// operator's answers: the screen and standard error say where.
void TellKeptVersion(Context& ctx, const std::string& kept) {
  if (kept.empty()) return;
  ShowLine(ctx);  // the last answer may end its prompt's row
  ShowLine(ctx, Join({kKeptAs, kept, "."}).View());
  ctx.state.PutBackTrouble += "brindset: " + ctx.state.CurrentFileName.Str() +
                              " holds its previous version; the new version is kept as " + kept +
                              "\n";
}

}  // namespace

Rewrite BeginRewrite(Context& ctx, ClaimRefusal refusal) {
  ProgramState& s = ctx.state;
  if (RefuseSpecialFile(ctx)) return Rewrite();
  const std::string name = s.CurrentFileName.Str();
  Rewrite rewrite = BeginRewrite(ctx.files, name, RewriteHooksFor(ctx, name));
  s.LastIoResult = rewrite.ClaimCode();
  if (s.LastIoResult == dos::kOk) return rewrite;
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

void CommitRewrite(Context& ctx, Rewrite& rewrite) {
  std::string kept;
  if (CommitText(ctx.state.OutputFile, rewrite, kept) == dos::kOk) return;
  TellKeptVersion(ctx, kept);
  HaltWithRuntimeError(dos::kDiskWriteError, "CommitRewrite");
}
