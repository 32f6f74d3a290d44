#include "files/restore.h"

#include "files/file_names.h"
#include "files/text_file.h"

void ArmRestore(Context& ctx) {
  RestorePlan& plan = ctx.state.Restore;
  plan.active = true;
  plan.fileName = ctx.state.CurrentFileName.Str();
  plan.backupName = BackupNameOf(ctx.state.CurrentFileName).Str();
  ctx.files.SetCrashRestore(plan.fileName, plan.backupName);
}

void DisarmRestore(Context& ctx) {
  ctx.state.Restore = RestorePlan{};
  ctx.files.SetCrashRestore({}, {});
}

void PutFilesBack(Context& ctx) {
  RestorePlan plan = ctx.state.Restore;
  if (!plan.active) return;
  DisarmRestore(ctx);
  CloseText(ctx, ctx.state.OutputFile);
  CloseText(ctx, ctx.state.InputFile);
  ctx.files.DeleteFile(plan.fileName);
  ctx.files.RenameFile(plan.backupName, plan.fileName);
}
