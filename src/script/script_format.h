// The script data file: its lines, and the answer-check ("$") line with
// its thirteen fields.
#pragma once

#include "app/program_state.h"

void ReadScriptLine(Context& ctx);
void WriteScriptLine(Context& ctx);
void ParseAnswerCheck(Context& ctx);
void ComposeAnswerCheck(Context& ctx);
void ResetScriptItems(Context& ctx);
