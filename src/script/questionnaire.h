// Converting a questionnaire: the questions of a new script taken, one
// line per question step, from an existing questionnaire file.
#pragma once

#include "state/program_state.h"

// Asks whether to convert and where the questionnaire is, and opens it.
// Sets ConvertMode; sets AbortToMenu when the path is refused or the file
// cannot be opened.
void AskQuestionnaire(Context& ctx);
// One question step: the next questionnaire line as a script comment or a
// script question with its answer check, written when accepted.
void ConvertNextLine(Context& ctx);
