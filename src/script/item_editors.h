// The five item editors: one family driven by a table.
#pragma once

#include <string_view>

#include "state/program_state.h"
#include "text/bounded_text.h"

void EditBulletin(Context& ctx);
void EditBulletinComment(Context& ctx);
void EditBulletinQuestion(Context& ctx);
void EditScriptComment(Context& ctx);
void EditScriptQuestion(Context& ctx);
