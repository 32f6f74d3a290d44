#include "formats/door_config.h"

#include <array>

#include "files/text_file.h"

namespace {

constexpr LinePrompt Asked(const char* label, int dashes, bool upperCase = true,
                           AnswerRule rule = AnswerRule::TwoOrMore) {
  return {label, dashes, upperCase, rule};
}

constexpr const AccessValue* kNotAccess = nullptr;

constexpr ConfigLine AccessLine(std::size_t number, std::string_view key,
                                RecordField<DoorConfig> field, std::size_t index) {
  return {number,
          key,
          field,
          "~",
          kAccessValues[index].name,
          ConfigValue::Access,
          {},
          &kAccessValues[index]};
}

constexpr std::array<ConfigLine, kConfigLineCount> kConfigLines = {{
    {1, "driver", FieldOf<&DoorConfig::DriverType>(), "INTERRUPT", "driver type",
     ConfigValue::Driver,
     Asked("   Driver type [HANDSHAKE, INTERRUPT, BIOS]", 9, true, AnswerRule::DriverWord),
     kNotAccess},
    {2, "bbs_name", FieldOf<&DoorConfig::BbsName>(), "Lantern Harbor", "BBS name",
     ConfigValue::Text, Asked("   Name of your BBS", 40), kNotAccess},
    {3, "log_no_upgrade", FieldOf<&DoorConfig::LogWithoutUpgrade>(), "YES", "log file setting",
     ConfigValue::YesNo, Asked("   Do you want to write the log file if there is no upgrade?", 3),
     kNotAccess},
    {4, "comment2", FieldOf<&DoorConfig::WriteComment2>(), "YES", "Comment2 setting",
     ConfigValue::YesNo,
     Asked("   Do you want \"Registered via Brindlex\" written to USERS Comment2 field?", 3),
     kNotAccess},
    {5, "opening_screen", FieldOf<&DoorConfig::ShowOpeningScreen>(), "YES",
     "opening screen setting", ConfigValue::YesNo,
     Asked("   Do you want to display the opening screen?", 3), kNotAccess},
    {6, "welcome_screen", FieldOf<&DoorConfig::WelcomeScreen>(), "WELCOME", "welcome screen",
     ConfigValue::Screen, Asked("   Name and location of Welcome Screen to use", 40), kNotAccess},
    {7, "closing_screen", FieldOf<&DoorConfig::ClosingScreen>(), "CLOSE", "closing screen",
     ConfigValue::Screen, Asked("   Name and location of Closing Screen to use", 40), kNotAccess},
    {8, "log_file", FieldOf<&DoorConfig::LogFile>(), "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG",
     "log file", ConfigValue::LogFile, Asked("   Name and location of Log file to use", 40),
     kNotAccess},
    {9, "initial_script", FieldOf<&DoorConfig::InitialScript>(), "BASIC.DAT", "initial script",
     ConfigValue::Script,
     Asked("   Filename of your initial opening script (NO extension please)", 14, true,
           AnswerRule::ScriptName),
     kNotAccess},
    {10, "max_security", FieldOf<&DoorConfig::MaxSecurity>(), "0", "maximum security",
     ConfigValue::Number, Asked("   Maximum security to enable upgrade?  ", 3), kNotAccess},
    AccessLine(11, "security",
               FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::SecurityLevel>(), 0),
    AccessLine(12, "time_limit",
               FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::DailyTimeLimit>(), 1),
    AccessLine(13, "byte_limit",
               FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::DailyByteLimit>(), 2),
    AccessLine(14, "conferences",
               FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::ConferenceList>(), 3),
    AccessLine(15, "expiry_days",
               FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::DaysUntilExpiry>(), 4),
    AccessLine(16, "expired_security",
               FieldOf<&DoorConfig::StartingAccess, &AccessAdjustment::ExpiredSecurityLevel>(), 5),
    {17, "opening_question", FieldOf<&DoorConfig::OpeningQuestion>(),
     "Would you like to continue with registration?", "opening question", ConfigValue::Text,
     Asked("   What question would you like to ask when Brindlex first opens?", 68, false),
     kNotAccess},
}};

// The table's numbers are the lines' places.
constexpr bool NumberedInOrder() {
  for (std::size_t i = 0; i < kConfigLines.size(); ++i) {
    if (kConfigLines[i].number != i + 1) return false;
  }
  return true;
}
static_assert(NumberedInOrder());

}  // namespace

std::span<const ConfigLine, kConfigLineCount> ConfigLines() { return kConfigLines; }

const ConfigLine& ConfigLineNumbered(std::size_t number) { return kConfigLines.at(number - 1); }

const ConfigLine* FindConfigKey(std::string_view key) {
  for (const ConfigLine& line : kConfigLines) {
    if (line.key == key) return &line;
  }
  return nullptr;
}

void SetConfigDefaults(DoorConfig& config) {
  for (const ConfigLine& line : kConfigLines) line.field.set(config, line.defaultText);
}

void SetConfigDefaults(Context& ctx) { SetConfigDefaults(ctx.config); }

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
