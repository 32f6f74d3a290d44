// The five item editors: one family driven by a table.
#pragma once

#include "state/program_state.h"

void EditBulletin(Context& ctx);
void EditBulletinComment(Context& ctx);
void EditBulletinQuestion(Context& ctx);
void EditScriptComment(Context& ctx);
void EditScriptQuestion(Context& ctx);
