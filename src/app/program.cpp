#include "app/program.h"

#include <utility>

#include "app/main_menu.h"
#include "files/text_file.h"

namespace {

// A clean-up that failed is never silent: its note goes to standard error,
// and a run that would have ended well ends with status 1.
RunResult Ending(Context& ctx, int status, std::string message, const std::string& note = {}) {
  RunResult result{status, std::move(message), note + ctx.state.PutBackTrouble};
  if (!result.errors.empty() && result.status == 0) result.status = 1;
  result.errors += ctx.state.Notices;
  return result;
}

}  // namespace

// Every halting error reaches this entry by one path: a ProgramExit
// thrown where the error is met, and caught here. They are a run-time
// error (HaltWithRuntimeError: a failed read or write of a file or of a
// standard stream, a commit that could not be done), standard input that
// has ended where an answer is needed (HaltInputEnded), and the operator's
// interrupt, a terminating signal or a terminal that hung up (thrown from
// the terminal's wait). On the way here the command's Rewrite puts its
// files back; here the files still open are closed, and the exit's status
// and message become the run's result.
RunResult RunProgram(Context& ctx) {
  try {
    StartUp(ctx);
    return Ending(ctx, RunMainLoop(ctx), {});
  } catch (const ProgramExit& exit) {
    // The command's rewrite has put its files back on the way here. A
    // file written under its own name keeps the lines gathered for it; the
    // run ends with its own error whatever their write gives.
    AbandonText(ctx, ctx.state.OutputFile);
    CloseCommandFiles(ctx);  // every way out leaves no file open
    return Ending(ctx, exit.status, exit.message, exit.note);
  }
}
