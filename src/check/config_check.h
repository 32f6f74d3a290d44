// One configuration file as the reader takes it, line by line, and what
// the door does with each value: the driver, yes/no settings, numbers,
// access values, and the screens, log file and initial script it names.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "check/file_refs.h"
#include "check/findings.h"
#include "formats/door_config.h"

struct ConfigFile {
  FindingList findings;
  std::array<std::string, kConfigLineCount> values;  // as the reader keeps them
  std::size_t lines = 0;                             // all lines of the file
  std::string initialScript;                         // as line 9 names it
  std::optional<FoundFile> initialScriptFile;        // when it is there
};

// A failure, saying why, when the file cannot be read.
ReadingResult CheckConfigFile(const FoundFile& file, const Surroundings& where, ConfigFile& out);

// The label that S shows above a line's value (its blanks trimmed).
std::string LabelOfConfigLine(std::size_t line);
