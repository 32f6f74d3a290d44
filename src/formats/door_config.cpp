/*
 * Maps the configuration record to a plain text file, one field per line and without labels.
 * Setting defaults, reading and writing all walk the same table, so they cannot disagree about
 * which line holds which field. Reading takes InputFile and writing takes OutputFile; the caller
 * must have opened them in the matching mode, or the line routines end the program with a run-time
 * error.
 */
#include "formats/door_config.h"

#include <array>

#include "files/text_file.h"

namespace {

// A field is known only by its position, so moving a row changes the meaning of files already
// written. The rows with two members reach into the StartingAccess record inside DoorConfig.
constexpr std::array<ConfigLine, 17> kConfigLines = {{
    {FieldOf<&DoorConfig::DriverType>(), "INTERRUPT"},
    {FieldOf<&DoorConfig::BbsName>(), "Lantern Harbor"},
    {FieldOf<&DoorConfig::LogWithoutUpgrade>(), "YES"},
    {FieldOf<&DoorConfig::WriteComment2>(), "YES"},
    {FieldOf<&DoorConfig::ShowOpeningScreen>(), "YES"},
    {FieldOf<&DoorConfig::WelcomeScreen>(), "WELCOME"},
    {FieldOf<&DoorConfig::ClosingScreen>(), "CLOSE"},
    {FieldOf<&DoorConfig::LogFile>(), "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG"},
    {FieldOf<&DoorConfig::InitialScript>(), "BASIC.DAT"},
    {FieldOf<&DoorConfig::MaxSecurity>(), "0"},
    {FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::SecurityLevel>(), "~"},
    {FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::DailyTimeLimit>(), "~"},
    {FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::DailyByteLimit>(), "~"},
    {FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::ConferenceList>(), "~"},
    {FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::DaysUntilExpiry>(), "~"},
    {FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::ExpiredSecurityLevel>(), "~"},
    {FieldOf<&DoorConfig::OpeningQuestion>(), "Would you like to continue with registration?"},
}};

}  // namespace

std::span<const ConfigLine, 17> ConfigLines() { return kConfigLines; }

void SetConfigDefaults(Context& ctx) {
  for (const ConfigLine& line : kConfigLines) line.field.set(ctx.config, line.defaultText);
}

// Every field takes its line, also past the end of the file or a Ctrl-Z,
// where the line is empty: a short file leaves empty fields, not defaults.
void ReadConfig(Context& ctx) {
  for (const ConfigLine& line : kConfigLines) {
    // At most the field's own width is kept of a longer line.
    line.field.set(ctx.config, ReadTextLine(ctx, ctx.state.InputFile, line.field.width));
  }
}

void WriteConfig(Context& ctx) {
  for (const ConfigLine& line : kConfigLines) {
    WriteTextLine(ctx, ctx.state.OutputFile, line.field.get(ctx.config));
  }
}
