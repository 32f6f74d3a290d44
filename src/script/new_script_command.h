// Menu command I: a new script typed item by item, bulletins first, then
// questions (typed, or converted from a questionnaire). Each line is
// written as soon as its item is accepted.
#pragma once

#include "platform/rewrite.h"
#include "state/program_state.h"

// Asks for the name, claims it for the command (held by `claim` until the
// command ends), asks before overwriting, asks about a questionnaire and
// creates the new file; leaves AbortToMenu set when it gives up.
void OpenScriptForCreate(Context& ctx, Rewrite& claim);
// One step: the bulletin group or the question group, then AskMoreItems.
void CreateNextItems(Context& ctx);
// Asks whether another bulletin or question follows and moves the dialogue
// on; clears ContinueLoop when both phases are over.
void AskMoreItems(Context& ctx);
// The whole command as the menu runs it.
void RunNewScriptCommand(Context& ctx);
