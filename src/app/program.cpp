#include "app/program.h"

#include "app/main_menu.h"
#include "util/file_names.h"
#include "util/text_file.h"

void ArmRestore(Context& ctx) {
  RestorePlan& plan = ctx.state.Restore;
  plan.active = true;
  plan.fileName = ctx.state.CurrentFileName.Str();
  plan.backupName = BackupNameOf(ctx.state.CurrentFileName).Str();
  ctx.platform.SetCrashRestore(plan.fileName, plan.backupName);
}

void DisarmRestore(Context& ctx) {
  ctx.state.Restore = RestorePlan{};
  ctx.platform.SetCrashRestore({}, {});
}

void PutFilesBack(Context& ctx) {
  RestorePlan plan = ctx.state.Restore;
  if (!plan.active) return;
  DisarmRestore(ctx);
  CloseText(ctx, ctx.state.OutputFile);
  CloseText(ctx, ctx.state.InputFile);
  ctx.platform.DeleteFile(plan.fileName);
  ctx.platform.RenameFile(plan.backupName, plan.fileName);
}

RunResult RunProgram(Context& ctx) {
  try {
    StartUp(ctx);
    return {RunMainLoop(ctx), {}};
  } catch (const ProgramExit& exit) {
    PutFilesBack(ctx);
    return {exit.status, exit.message};
  }
}
