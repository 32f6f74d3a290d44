#include "files/restore.h"

#include <string>

#include "console/prompts.h"
#include "files/file_names.h"
#include "files/text_file.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kKeptAs = "The new version is kept as ";

// Not silent: the run ends with the note on standard error.
void NoteTrouble(Context& ctx, int code, const std::string& what) {
  if (code == dos::kOk) return;
  ctx.state.PutBackTrouble += "brindset: " + what + " (DOS code " + std::to_string(code) + ")\n";
}

// Gives up the claim on the file, if this run holds one (the file services
// know: a name they never claimed is released at no cost).
void ReleaseClaim(Context& ctx) {
  const RestorePlan& plan = ctx.state.Restore;
  if (plan.fileName.empty()) return;
  const std::string& name = plan.fileName;
  NoteTrouble(ctx, ctx.files.ReleaseFile(name),
              plan.active ? name +
                                " holds its previous version; its unfinished new version, "
                                "left beside it, goes at the next start: it could not be removed"
                          : "what the rewrite of " + name +
                                " left beside it under a hidden name goes at the next start: it "
                                "could not be removed or put in place");
}

// The new version that could not take the file's name keeps the
// operator's answers: the screen and standard error say where.
void TellKeptVersion(Context& ctx, const std::string& kept) {
  if (kept.empty()) return;
  ShowLine(ctx);  // the last answer may end its prompt's row
  ShowLine(ctx, Join({kKeptAs, kept, "."}).View());
  ctx.state.PutBackTrouble += "brindset: " + ctx.state.Restore.fileName +
                              " holds its previous version; the new version is kept as " + kept +
                              "\n";
}

}  // namespace

void ClaimCurrentFile(Context& ctx) {
  ProgramState& s = ctx.state;
  s.Restore = RestorePlan{};
  if (RefuseSpecialFile(ctx)) return;
  s.Restore.fileName = s.CurrentFileName.Str();
  s.LastIoResult = static_cast<std::int16_t>(ctx.files.ClaimFile(s.Restore.fileName));
  if (s.LastIoResult != dos::kOk) {
    s.Restore = RestorePlan{};
    ReportBackupFailure(ctx);
  }
}

void ArmRestore(Context& ctx, bool backupMade) {
  RestorePlan& plan = ctx.state.Restore;
  plan.active = true;
  plan.backupMade = backupMade;
  plan.backupName = BackupNameOf(ctx.state.CurrentFileName).Str();
}

void CreateNewVersion(Context& ctx) {
  ProgramState& s = ctx.state;
  s.LastIoResult =
      static_cast<std::int16_t>(CreateTextReplacement(ctx, s.OutputFile, s.Restore.fileName));
  if (s.LastIoResult != dos::kOk) ReportUnableToOpen(ctx);
}

void CommitRewrite(Context& ctx) {
  RestorePlan& plan = ctx.state.Restore;
  if (plan.active) {
    std::string kept;
    int code = CommitText(ctx, ctx.state.OutputFile, kept);
    if (code != dos::kOk) {
      TellKeptVersion(ctx, kept);
      HaltWithRuntimeError(dos::kDiskWriteError, "CommitRewrite");
    }
    plan.active = false;
  }
  ReleaseClaim(ctx);
  ctx.state.Restore = RestorePlan{};
}

void PutFilesBack(Context& ctx) {
  RestorePlan& plan = ctx.state.Restore;
  if (plan.active) {
    CloseText(ctx, ctx.state.OutputFile);
    CloseText(ctx, ctx.state.InputFile);
  }
  if (plan.active && plan.backupMade) {
    NoteTrouble(ctx, ctx.files.DeleteOwnFile(plan.backupName),
                plan.fileName + " and " + plan.backupName +
                    " hold what they held; the backup made by this run, left beside them "
                    "under a hidden name, goes at the next start: it could not be removed");
  }
  ReleaseClaim(ctx);  // the unfinished new version goes with the claim
  ctx.state.Restore = RestorePlan{};
}
