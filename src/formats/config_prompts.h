// The eleven prompts of the configuration dialogue: each field's label,
// template, case rule and the rule by which an answer is taken; the words
// that a driver type and a yes/no setting hold. The dialogue and the file
// check share these.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "state/program_state.h"
#include "state/record_field.h"

// How a prompt's answer is judged.
enum class AnswerRule {
  DriverWord,  // exactly one of the three driver types
  TwoOrMore,   // at least two characters, blanks included
  ScriptName,  // at least one character; shown and stored without / with ".DAT"
};

struct ConfigPrompt {
  RecordField<DoorConfig> field;
  const char* label;
  int dashes;  // the template's width
  bool upperCase;
  AnswerRule rule;
  int fileLine;  // the line of the file that the field is written to
};

// In dialogue order (the opening question is asked sixth, though it is the
// last line of the file).
std::span<const ConfigPrompt, 11> ConfigPrompts();

inline constexpr std::array<std::string_view, 3> kDriverTypes = {"HANDSHAKE", "INTERRUPT", "BIOS"};
// What a yes/no setting is meant to hold (the dialogue takes any answer of
// two characters or more).
inline constexpr std::array<std::string_view, 2> kYesNoWords = {"YES", "NO"};
// The initial script is stored as the answer followed by this.

bool Accepts(AnswerRule rule, std::string_view answer);
