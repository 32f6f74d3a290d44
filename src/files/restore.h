// The rewrite of a file, whole or not at all. While a command rewrites a
// file, the file keeps its previous version under its own name, and the new
// version is written beside it under a hidden name; at the end it takes the
// file's name in one step. An early end of the program (an interrupt, a
// failed halting test, input that ran out, a fault signal) removes the new
// version and the backup made for it: the file is as it was, and the older
// backup, which the backup step deleted first, is not brought back.
// A file is claimed for one Brindset at a time.
#pragma once

#include "state/program_state.h"

// Claims CurrentFileName for this command. A file that another Brindset is
// rewriting is refused with the report of a failed backup (code 32) and
// AbortToMenu. A folder that refuses the claim itself (it cannot be
// written, it has no room) lets the command go on unclaimed: the step that
// meets the same fault reports it as that step always does.
void ClaimCurrentFile(Context& ctx);
// From here until CommitRewrite or PutFilesBack, CurrentFileName is being
// rewritten; `backupMade` when MakeBackup made its backup for it.
void ArmRestore(Context& ctx, bool backupMade);
// The output file of a rewrite: the hidden new version of CurrentFileName.
// A failure is reported as CreateOutputFile reports one.
void CreateNewVersion(Context& ctx);
// The new version takes the file's name; then the claim goes. A failure
// ends the program with a run-time error, the file keeping its previous
// version.
void CommitRewrite(Context& ctx);
// The end of every command, however it went: what a rewrite that is cut
// short made (its new version and its backup) is removed, and the claim
// goes; what cannot be removed is noted for standard error.
void PutFilesBack(Context& ctx);
