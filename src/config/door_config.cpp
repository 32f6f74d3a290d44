/*
 * Moves the configuration between the record in the context and its text file, one line a field. A
 * single table gives the order for defaults, reading and writing, so the three cannot drift apart.
 * ReadConfig and WriteConfig use InputFile and OutputFile as they find them: the caller opens them
 * before and closes them after.
 */
#include "config/door_config.h"

#include <array>

#include "util/text_file.h"

namespace {

// The lines of the configuration file, in file order, with their defaults.
struct ConfigLine {
  // Yields a handle on the field inside the record passed in, so Assign on the returned temporary
  // changes the record itself.
  ConfigField (*field)(DoorConfig&);
  const char* defaultText;
};

// The file holds no field names, so position alone tells what a line means: moving an entry
// misreads existing files. The size must match the entries, because a missing one would leave a
// null function pointer that the loops call.
const std::array<ConfigLine, 17> kConfigLines = {{
    {[](DoorConfig& c) -> ConfigField { return c.DriverType; }, "INTERRUPT"},
    {[](DoorConfig& c) -> ConfigField { return c.BbsName; }, "Lantern Harbor"},
    {[](DoorConfig& c) -> ConfigField { return c.LogWithoutUpgrade; }, "YES"},
    {[](DoorConfig& c) -> ConfigField { return c.WriteComment2; }, "YES"},
    {[](DoorConfig& c) -> ConfigField { return c.ShowOpeningScreen; }, "YES"},
    {[](DoorConfig& c) -> ConfigField { return c.WelcomeScreen; }, "WELCOME"},
    {[](DoorConfig& c) -> ConfigField { return c.ClosingScreen; }, "CLOSE"},
    {[](DoorConfig& c) -> ConfigField { return c.LogFile; },
     "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG"},
    {[](DoorConfig& c) -> ConfigField { return c.InitialScript; }, "BASIC.DAT"},
    {[](DoorConfig& c) -> ConfigField { return c.MaxSecurity; }, "0"},
    {[](DoorConfig& c) -> ConfigField { return c.StartingAccess.SecurityLevel; }, "~"},
    {[](DoorConfig& c) -> ConfigField { return c.StartingAccess.DailyTimeLimit; }, "~"},
    {[](DoorConfig& c) -> ConfigField { return c.StartingAccess.DailyByteLimit; }, "~"},
    {[](DoorConfig& c) -> ConfigField { return c.StartingAccess.ConferenceList; }, "~"},
    {[](DoorConfig& c) -> ConfigField { return c.StartingAccess.DaysUntilExpiry; }, "~"},
    {[](DoorConfig& c) -> ConfigField { return c.StartingAccess.ExpiredSecurityLevel; }, "~"},
    {[](DoorConfig& c) -> ConfigField { return c.OpeningQuestion; },
     "Would you like to continue with registration?"},
}};

}  // namespace

// Overwrites all 17 fields; a later ReadConfig replaces every one of them again.
void SetConfigDefaults(Context& ctx) {
  for (const ConfigLine& line : kConfigLines) line.field(ctx.config).Assign(line.defaultText);
}

// Every field takes its line, also past the end of the file or a Ctrl-Z,
// where the line is empty: a short file leaves empty fields, not defaults.
void ReadConfig(Context& ctx) {
  for (const ConfigLine& line : kConfigLines) {
    ConfigField field = line.field(ctx.config);
    field.Assign(ReadTextLine(ctx, ctx.state.InputFile, field.Width()));
  }
}

void WriteConfig(Context& ctx) {
  for (const ConfigLine& line : kConfigLines) {
    WriteTextLine(ctx, ctx.state.OutputFile, line.field(ctx.config).View());
  }
}
