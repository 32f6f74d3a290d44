// A field of the program state seen as text, for the tables of the script
// modules.
#pragma once

#include "app/program_state.h"
#include "util/record_field.h"

using StateField = RecordField<ProgramState>;
