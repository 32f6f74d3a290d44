// One script data file as the reader, the editors and the door take it,
// line by line: what is wrong with each line, the scripts it branches to,
// and (for a person to read) its items.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/answer_fields.h"
#include "check/file_refs.h"
#include "check/findings.h"
#include "formats/script_format.h"

// A branch of a passed check to a script that is there, at the first line
// that names it.
struct Branch {
  std::size_t line = 0;
  std::string target;  // as the line names it
  FoundFile file;
};

struct ScriptItem {
  std::size_t number = 0;
  const ScriptLineKind* kind = nullptr;  // an answer check alone when no question owns it
  std::size_t readerLine = 0;
  std::string text;                  // behind the marker, as the reader keeps it
  std::optional<std::string> check;  // its "$" line behind the marker
  std::size_t checkReaderLine = 0;
};

struct ScriptFile {
  FindingList findings;
  std::vector<Branch> branches;  // each target once
  std::size_t lines = 0;
  std::size_t itemCount = 0;
};

// Takes each item, with its "$" line, once it is whole; none is kept.
using ItemSink = std::function<void(const ScriptItem&)>;

// A failure, saying why, when the file cannot be read. The items go to
// `items` in their order, when it is given.
ReadingResult CheckScriptFile(const FoundFile& file, const Surroundings& where,
                              const ItemSink& items, ScriptFile& out);
