// The door's configuration record and its 17-line file.
#pragma once

#include <span>

#include "state/program_state.h"
#include "state/record_field.h"

// One line of the configuration file: its field and its default.
struct ConfigLine {
  RecordField<DoorConfig> field;
  const char* defaultText;
};

// The seventeen lines in file order.
std::span<const ConfigLine, 17> ConfigLines();

void SetConfigDefaults(Context& ctx);
void ReadConfig(Context& ctx);
void WriteConfig(Context& ctx);
