// The rewrite of a file, whole or not at all. While a command rewrites a
// file, nothing of the operator's changes: the file keeps its previous
// version under its own name and its older backup stays as it was; the
// new version and the new backup are written beside them under hidden
// names, and take their names in the one commit. An early end of the
// program (an interrupt, a failed halting test, input that ran out, a
// fault signal) removes the hidden files: the folder is as it was. A base
// name is claimed for one Brindset at a time.
#pragma once

#include "state/program_state.h"

// Claims CurrentFileName for this command. A claim that cannot be taken,
// for any reason, refuses the command before anything is touched, with
// the report of a failed backup and the claim's code (32 when another
// Brindset holds it) and AbortToMenu. A name that holds a device, a FIFO
// or a socket is refused with the report of a file that cannot be opened
// (5).
void ClaimCurrentFile(Context& ctx);
// From here until CommitRewrite or PutFilesBack, CurrentFileName is being
// rewritten; `backupMade` when MakeBackup prepared its backup.
void ArmRestore(Context& ctx, bool backupMade);
// The output file of a rewrite: the hidden new version of CurrentFileName.
// A failure is reported as CreateOutputFile reports one.
void CreateNewVersion(Context& ctx);
// The new version takes the file's name and the backup its own; then the
// claim goes. A failure ends the program with a run-time error, the file
// and its older backup keeping what they held, and the new version kept
// under a visible name that the screen and standard error give.
void CommitRewrite(Context& ctx);
// The end of every command, however it went: what a rewrite that is cut
// short made (its new version and its backup) is removed, and the claim
// goes; what cannot be removed is noted for standard error.
void PutFilesBack(Context& ctx);
