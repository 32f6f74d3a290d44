#include "files/restore.h"

#include <string>

#include "console/prompts.h"
#include "files/file_names.h"
#include "files/text_file.h"
#include "text/text_utils.h"

namespace {

void ArmCrashRestore(Context& ctx) {
  const RestorePlan& plan = ctx.state.Restore;
  ctx.files.SetCrashRestore(plan.fileName, plan.backupMade ? plan.backupName : std::string());
}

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
              plan.active
                  ? name +
                        " holds its previous version; its unfinished new version, "
                        "left beside it, goes at the next start: it could not be removed"
                  : "the claim on " + name +
                        ", left beside it, goes at the next start: it could not be removed");
}

}  // namespace

void ClaimCurrentFile(Context& ctx) {
  ProgramState& s = ctx.state;
  s.Restore = RestorePlan{};
  s.Restore.fileName = s.CurrentFileName.Str();
  int code = ctx.files.ClaimFile(s.Restore.fileName);
  if (code == dos::kSharingViolation) {
    s.LastIoResult = static_cast<std::int16_t>(code);
    ReportBackupFailure(ctx);
    return;
  }
  ArmCrashRestore(ctx);
}

void ArmRestore(Context& ctx, bool backupMade) {
  RestorePlan& plan = ctx.state.Restore;
  plan.active = true;
  plan.backupMade = backupMade;
  plan.backupName = BackupNameOf(ctx.state.CurrentFileName).Str();
  ArmCrashRestore(ctx);
}

void CreateNewVersion(Context& ctx) {
  ProgramState& s = ctx.state;
  s.LastIoResult =
      static_cast<std::int16_t>(CreateTextReplacement(ctx, s.OutputFile, s.Restore.fileName));
  if (s.LastIoResult != dos::kOk) {
    ReportUnableToOpen(ctx);
    return;
  }
  ArmCrashRestore(ctx);
}

void CommitRewrite(Context& ctx) {
  RestorePlan& plan = ctx.state.Restore;
  if (plan.active) {
    int code = CommitText(ctx, ctx.state.OutputFile);
    if (code != dos::kOk) HaltWithRuntimeError(dos::kDiskWriteError, "CommitRewrite");
    plan.active = false;
    ctx.files.SetCrashRestore({}, {});
  }
  ReleaseClaim(ctx);
  ctx.state.Restore = RestorePlan{};
}

void PutFilesBack(Context& ctx) {
  RestorePlan& plan = ctx.state.Restore;
  ctx.files.SetCrashRestore({}, {});
  if (plan.active) {
    CloseText(ctx, ctx.state.OutputFile);
    CloseText(ctx, ctx.state.InputFile);
  }
  ReleaseClaim(ctx);  // the unfinished new version goes first
  if (plan.active && plan.backupMade) {
    NoteTrouble(ctx, ctx.files.DeleteOwnFile(plan.backupName),
                plan.fileName + " holds its previous version; " + plan.backupName +
                    ", the backup made by this run, holds it as well: it could not be removed");
  }
  ctx.state.Restore = RestorePlan{};
}
