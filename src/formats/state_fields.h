// A field of the program state seen as text, for the tables of the script
// modules.
#pragma once

#include "state/program_state.h"
#include "state/record_field.h"

using StateField = RecordField<ProgramState>;
