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

#include "files/text_file.h"
#include "platform/rewrite.h"
#include "state/program_state.h"

// How a claim that cannot be taken is reported: as the failed backup of a
// command that backs its file up (C, S on a file that exists), or as the
// failed create of one that makes no backup (I, S on a new file); or, for
// a command that claims before it knows (S), as the one or the other as
// a search finds the file or not.
enum class ClaimRefusal { AsBackup, AsCreate, AsFound };

// What the rewrite of `name` does with the command's files when it is put
// back, and where it notes what could not be cleared away (for standard
// error at the end of the run).
Rewrite::Hooks RewriteHooksFor(Context& ctx, const std::string& name);
// Claims CurrentFileName for this command. A claim that cannot be taken,
// for any reason, refuses the command before anything is touched, with
// the report that `refusal` names and the claim's code (32 when another
// Brindset holds it) and AbortToMenu; so does a name that holds a device,
// a FIFO or a socket, with the report of a file that cannot be opened (5).
// A name whose folder is not there (3) names nothing to claim: for a
// create the command asks what it asks before its create, which then
// reports the code. What cannot be cleared away when the rewrite ends is
// noted for standard error.
[[nodiscard]] Rewrite BeginRewrite(Context& ctx, ClaimRefusal refusal = ClaimRefusal::AsBackup);
// The output file of a rewrite: the hidden new version of CurrentFileName.
// A failure, or a claim that was not taken, is reported as CreateOutputFile
// reports one.
void CreateNewVersion(Context& ctx, Rewrite& rewrite);
// The output file of a command that writes its file under its own name
// while it holds the claim (I): a claim that was not taken is reported
// here, as the create's failure.
void CreateClaimedFile(Context& ctx, const Rewrite& claim);
// The new version takes the file's name and the backup its own; then the
// claim goes. A failure ends the program with a run-time error, the file
// and its older backup keeping what they held, and the new version kept
// under a visible name that the screen and standard error give.
void CommitRewrite(Context& ctx, Rewrite& rewrite);
// How a commit ended: the new version in place; in place, but the
// previous version kept beside it because the backup could not take its
// name; or not in place, the file and its older backup as they were.
enum class CommitEnd { InPlace, PreviousKept, Failed };
// The commit alone, for the modes without a screen: what the operator
// must know (where a version was kept, an owner that could not be kept)
// is noted for standard error, nothing is shown, and nothing halts.
CommitEnd CommitAndNote(Context& ctx, Rewrite& rewrite, CommitKept& kept);
