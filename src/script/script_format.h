// The script data file: its lines, and the answer-check ("$") line with
// its thirteen fields.
#pragma once

#include <string>
#include <string_view>

#include "state/program_state.h"

void ReadScriptLine(Context& ctx);
void WriteScriptLine(Context& ctx);
void ParseAnswerCheck(Context& ctx);
void ComposeAnswerCheck(Context& ctx);
void ResetScriptItems(Context& ctx);

// How one field stands in a composed "$" line. Leading blanks and control
// characters are dropped and the field ends at its first blank, control
// character, ";" or ",", so that the line always splits back into its
// thirteen places. A value with nothing left is written as a single blank
// (it reads back as its default); an empty value stays empty.
std::string ComposedField(std::string_view value);
