// Menu command C: a script is backed up and copied line by line into its
// new version, every line passing through the editor of its kind; the new
// version takes the script's name when the review ends.
#pragma once

#include "platform/rewrite.h"
#include "state/program_state.h"

// Asks for the script, begins its rewrite, makes the backup and opens both
// files; leaves AbortToMenu set when the command gives up.
void OpenScriptForReview(Context& ctx, Rewrite& rewrite);
// One line: read it, run its editor, write it when it is kept. Clears
// ContinueLoop at the first line without a known marker, where the new
// script takes the old one's name.
void ReviewNextLine(Context& ctx, Rewrite& rewrite);
// The whole command as the menu runs it.
void RunReviewCommand(Context& ctx);
