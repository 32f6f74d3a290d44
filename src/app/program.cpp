#include "app/program.h"

#include "app/main_menu.h"
#include "files/restore.h"
#include "files/text_file.h"

RunResult RunProgram(Context& ctx) {
  try {
    StartUp(ctx);
    return {RunMainLoop(ctx), {}};
  } catch (const ProgramExit& exit) {
    PutFilesBack(ctx);
    CloseCommandFiles(ctx);  // every way out leaves no file open
    return {exit.status, exit.message};
  }
}
