#include "app/program.h"

#include "app/main_menu.h"
#include "util/text_file.h"

void PutFilesBack(Context& ctx) {
  RestorePlan& plan = ctx.state.Restore;
  if (!plan.active) return;
  plan.active = false;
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
