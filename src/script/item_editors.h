// The five item editors: one family driven by a table.
#pragma once

#include <string_view>

#include "state/program_state.h"
#include "text/bounded_text.h"

// The current text that the editor of a marker shows for a line's text
// (the line behind its marker): its first 79 characters, a script comment's
// without one leading ";".
BoundedText<79> ItemTextOf(char marker, std::string_view lineText);
// Whether the text an editor has chosen (the reply, or on ENTER the current
// text) deletes the item: it begins with a blank.
inline bool DeletesItem(std::string_view chosen) { return !chosen.empty() && chosen[0] == ' '; }

void EditBulletin(Context& ctx);
void EditBulletinComment(Context& ctx);
void EditBulletinQuestion(Context& ctx);
void EditScriptComment(Context& ctx);
void EditScriptQuestion(Context& ctx);
