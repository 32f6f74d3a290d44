// A configuration or a script as one JSON document, and the file's lines
// again from such a document. A configuration is its seventeen values
// under their keys; a script its items in order, each with its kind and
// text, and a question with its answer check field by field (blank values
// as blank, as the line holds them). Texts are the file's bytes in the DOS
// code page, written in JSON as the characters they show (UTF-8), control
// bytes as escapes. A document that is not JSON, or holds a wrong type,
// an unknown or a missing field, is refused with the line and column where
// the fault is (for a value, where the value ends; for a missing field,
// where its object begins).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/door_config.h"
#include "state/program_state.h"

std::string ConfigToJson(const DoorConfig& config);
// `lines` are the script's lines as the review reads them (marker and
// text), up to the line that ends the script.
std::string ScriptToJson(Context& ctx, const std::vector<std::string>& lines);

struct JsonDocument {
  enum class Kind : std::uint8_t { Config, Script };
  Kind kind = Kind::Config;
  std::array<std::string, kConfigLineCount> values;  // a configuration's, in line order
  std::vector<std::string> lines;                    // a script's, marker and text
};

struct JsonRefusal {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string why;
  // A value that the dialogues would not write (status 1), not a fault of
  // the document's form (status 2).
  bool value = false;
};

// False, with the refusal, for a document that cannot be taken. A check
// line is composed through the program's own composer, in `ctx`.
bool ReadJsonDocument(Context& ctx, std::string_view text, JsonDocument& document,
                      JsonRefusal& refusal);
