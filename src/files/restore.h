// The rewrite of a file, whole or not at all. While a command rewrites a
// file, nothing of the operator's changes: the file keeps its previous
// version under its own name and its older backup stays as it was; the
// new version and the new backup are written beside them under hidden
// names, and take their names in the one commit. A command holds its
// Rewrite for as long as it works on the file: however the command ends
// (an interrupt, a failed halting test, input that ran out, a refusal),
// what was not committed goes with it, and a fault signal's handler
// removes it as well. A base name is claimed for one Brindset at a time.
#pragma once

#include <string>

#include "state/program_state.h"

// What the rewrite of `name` does with the command's files when it is put
// back, and where it notes what could not be cleared away (for standard
// error at the end of the run).
Rewrite::Hooks RewriteHooksFor(Context& ctx, const std::string& name);
// Claims CurrentFileName for this command. A claim that cannot be taken,
// for any reason, refuses the command before anything is touched, with
// the report of a failed backup and the claim's code (32 when another
// Brindset holds it) and AbortToMenu; so does a name that holds a device,
// a FIFO or a socket, with the report of a file that cannot be opened (5).
// What cannot be cleared away when the rewrite ends is noted for standard
// error.
[[nodiscard]] Rewrite BeginRewrite(Context& ctx);
// The output file of a rewrite: the hidden new version of CurrentFileName.
// A failure is reported as CreateOutputFile reports one.
void CreateNewVersion(Context& ctx, Rewrite& rewrite);
// The new version takes the file's name and the backup its own; then the
// claim goes. A failure ends the program with a run-time error, the file
// and its older backup keeping what they held, and the new version kept
// under a visible name that the screen and standard error give.
void CommitRewrite(Context& ctx, Rewrite& rewrite);
