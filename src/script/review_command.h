// Menu command C: a script is moved to its backup name and copied back
// line by line, every line passing through the editor of its kind.
#pragma once

#include "state/program_state.h"

// Asks for the script, makes the backup and opens both files; leaves
// AbortToMenu set when the command gives up.
void OpenScriptForReview(Context& ctx);
// One line: read it, run its editor, write it when it is kept. Clears
// ContinueLoop at the first line without a known marker.
void ReviewNextLine(Context& ctx);
// The whole command as the menu runs it.
void RunReviewCommand(Context& ctx);
