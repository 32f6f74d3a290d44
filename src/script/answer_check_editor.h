// The dialogue that sets the answer check of one question.
#pragma once

#include "state/program_state.h"

void EditAnswerCheck(Context& ctx);
void EditMinLength(Context& ctx);
void EditMaxLength(Context& ctx);
void EditEditType(Context& ctx);
void EditKeyword(Context& ctx);
void EditNumber(Context& ctx);
void EditBranchFlag(Context& ctx);
void EditBranchFile(Context& ctx);
void EditAdjustFlag(Context& ctx);
