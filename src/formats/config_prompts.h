// The eleven prompts of the configuration dialogue, in the dialogue's
// order, as views of the lines' table (formats/door_config.h); the words
// that a driver type and a yes/no setting hold; and the rules by which S
// takes an answer, which the command line's --set applies alike.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "formats/door_config.h"
#include "state/program_state.h"
#include "state/record_field.h"

struct ConfigPrompt {
  RecordField<DoorConfig> field;
  const char* label;
  int dashes;  // the template's width
  bool upperCase;
  AnswerRule rule;
  std::size_t line;  // the line of the file that the field is written to, 1 to 17
};

// In dialogue order (the opening question is asked sixth, though it is the
// last line of the file).
std::span<const ConfigPrompt, 11> ConfigPrompts();

inline constexpr std::array<std::string_view, 3> kDriverTypes = {"HANDSHAKE", "INTERRUPT", "BIOS"};
// What a yes/no setting is meant to hold (the dialogue takes any answer of
// two characters or more).
inline constexpr std::array<std::string_view, 2> kYesNoWords = {"YES", "NO"};

bool Accepts(AnswerRule rule, std::string_view answer);
// What a line stores for an answer that its rule accepts: the initial
// script's name with ".DAT", any other answer as it stands (the field
// cuts it to its width).
std::string StoredAnswer(AnswerRule rule, std::string_view answer);

// The starting access value that S stores for what the access dialogue
// left: an empty value or a single blank becomes "~".
std::string_view StoredStartingValue(std::string_view value);

// A value typed for a line as S would take it, or why S would not take it
// whole: S's case rule, its acceptance rule, its access forms and the
// widths of the answer and of the field. A value that S would drop, cut
// short or change otherwise than by those rules is refused. The current
// value is kept, as ENTER keeps it.
struct TakenValue {
  bool taken = false;
  std::string value;  // what the line would hold
  std::string why;    // the rule that refuses it
};
TakenValue TakeTypedValue(const ConfigLine& line, std::string_view typed, std::string_view current);
