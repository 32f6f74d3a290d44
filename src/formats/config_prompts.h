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
