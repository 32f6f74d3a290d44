// The door's configuration record and its 17-line file, described once:
// the one table of the seventeen lines, which the record's reader and
// writer, S's prompts, the command line's keys and the file check all
// read. Lines are numbered 1 to 17, as the file counts them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "formats/access_values.h"
#include "state/program_state.h"
#include "state/record_field.h"

inline constexpr std::size_t kConfigLineCount = 17;

// What the door does with a line's value (what the check looks for).
enum class ConfigValue : std::uint8_t {
  Driver,   // one of the three driver types
  Text,     // shown as it stands
  YesNo,    // YES or NO
  Screen,   // a screen file that must be there
  LogFile,  // the log file, whose folder must be there
  Script,   // the initial script, a .DAT file
  Number,   // decimal digits
  Access,   // one of the six starting access values
};

// How S judges a prompt's answer.
enum class AnswerRule : std::uint8_t {
  DriverWord,  // exactly one of the three driver types
  TwoOrMore,   // at least two characters, blanks included
  ScriptName,  // at least one character; shown and stored without / with ".DAT"
};

// S's prompt for a line: its label, its template's width, whether the
// answer is upper-cased, and the rule by which it is taken. The six
// access values have none: the access dialogue asks them.
struct LinePrompt {
  const char* label = nullptr;
  int dashes = 0;
  bool upperCase = true;
  AnswerRule rule = AnswerRule::TwoOrMore;
};

struct ConfigLine {
  std::size_t number;    // 1 to 17
  std::string_view key;  // the short, stable name of the command line and of JSON
  RecordField<DoorConfig> field;
  const char* defaultText;
  std::string_view name;  // as a message names it
  ConfigValue value;
  LinePrompt prompt;          // S's prompt, or none (label null)
  const AccessValue* access;  // the access value of lines 11 to 16, else null
};

// The seventeen lines in file order.
std::span<const ConfigLine, kConfigLineCount> ConfigLines();
// Line `number`, 1 to 17.
const ConfigLine& ConfigLineNumbered(std::size_t number);
// The line of a key, or null.
const ConfigLine* FindConfigKey(std::string_view key);

void SetConfigDefaults(Context& ctx);
void SetConfigDefaults(DoorConfig& config);
void ReadConfig(Context& ctx);
void WriteConfig(Context& ctx);
