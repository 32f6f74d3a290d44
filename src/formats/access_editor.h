// The access adjustment editor: the six access values of WorkingAccess,
// the conference list on its ruler of conference columns.
#pragma once

#include "state/program_state.h"

void EditAccessAdjustment(Context& ctx);
void EditConferenceList(Context& ctx);
