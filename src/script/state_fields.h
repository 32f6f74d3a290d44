// A field of the program state seen as text: how the tables of the script
// modules read and write fields of different widths alike. Assigning cuts
// the value to the field's width, as every BoundedText assignment does.
#pragma once

#include <string_view>

#include "app/program_state.h"

struct StateField {
  std::string_view (*get)(const ProgramState& s);
  void (*set)(ProgramState& s, std::string_view value);
};

// The field `Member` of the record `Group` of the program state, e.g.
// FieldOf<&ProgramState::Check, &AnswerCheck::MinLength>().
template <auto Group, auto Member>
constexpr StateField FieldOf() {
  return {[](const ProgramState& s) -> std::string_view { return ((s.*Group).*Member).View(); },
          [](ProgramState& s, std::string_view value) { (s.*Group).*Member = value; }};
}
