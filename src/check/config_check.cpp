#include "check/config_check.h"

#include "check/access_check.h"
#include "check/reader_lines.h"
#include "files/file_names.h"
#include "formats/access_values.h"
#include "formats/config_prompts.h"
#include "formats/door_config.h"
#include "text/text_utils.h"

namespace {

using Value = ConfigValue;

struct ConfigLineAt {
  const ConfigLine& line;
  ValuePlace place;
  // A view into the text of the ReaderLine, which the next read reuses, so it must not be kept
  // after TakeLine returns.
  std::string_view value;
};

std::string NameOf(const ConfigLineAt& at) { return std::string(at.line.name); }

template <std::size_t N>
bool IsOneOf(std::string_view value, const std::array<std::string_view, N>& words) {
  for (std::string_view word : words) {
    if (value == word) return true;
  }
  return false;
}

void Add(ConfigFile& c, Rule rule, const ConfigLineAt& at, std::vector<std::string> values) {
  c.findings.Add(rule, at.place.line, at.place.readerLine, std::move(values));
}

// A screen, the log file or the initial script: is it there?
void CheckNamedFile(ConfigFile& c, const ConfigLineAt& at, const Surroundings& where) {
  const Value kind = at.line.value;
  const std::string value(at.value);
  const FoundFile ref = FindNamedFile(value, where);
  switch (ref.state) {
    case FoundFile::State::Found:
      if (kind == Value::Script) c.initialScriptFile = ref;
      return;
    case FoundFile::State::DriveNotSet:
      Add(c, Rule::NotChecked, at, {NameOf(at), value, ref.variable});
      return;
    case FoundFile::State::FolderMissing:
      if (kind == Value::LogFile) {
        Add(c, Rule::LogFolderMissing, at, {value});
        return;
      }
      break;
    case FoundFile::State::Outside: Add(c, Rule::OutsideBoard, at, {NameOf(at), value}); return;
    case FoundFile::State::LinkOutside: Add(c, Rule::LinkOutside, at, {NameOf(at), value}); return;
    case FoundFile::State::CannotFollow:
      Add(c, Rule::CannotFollow, at, {NameOf(at), value, ref.why});
      return;
    case FoundFile::State::NotAFile:
    case FoundFile::State::Missing:
      if (kind == Value::LogFile) {
        Add(c, Rule::LogMissing, at, {value});
        return;
      }
      break;
  }
  if (kind == Value::Script) {
    Add(c, Rule::InitialScriptMissing, at, {value});
  } else {
    Add(c, Rule::ScreenMissing, at, {NameOf(at), value});
  }
}

bool EndsInScriptExtension(std::string_view value) {
  const std::size_t n = kScriptExtension.size();
  // The length test must come first: for a shorter value the subtraction would wrap round and
  // substr would throw.
  return value.size() >= n && SameIgnoringCase(value.substr(value.size() - n), kScriptExtension);
}

void CheckFileName(ConfigFile& c, const ConfigLineAt& at, const Surroundings& where) {
  const Value kind = at.line.value;
  if (at.value.empty()) {
    if (kind == Value::Script) {
      Add(c, Rule::InitialScriptEmpty, at, {});
    } else {
      Add(c, Rule::FileNameEmpty, at, {NameOf(at)});
    }
    return;
  }
  if (kind == Value::Script && !EndsInScriptExtension(at.value)) {
    Add(c, Rule::ScriptName, at, {std::string(at.value)});
  }
  CheckNamedFile(c, at, where);
}

void CheckValue(ConfigFile& c, const ConfigLineAt& at, const Surroundings& where) {
  const std::string value(at.value);
  switch (at.line.value) {
    case Value::Driver:
      if (!IsOneOf(at.value, kDriverTypes))
        Add(c, Rule::DriverType, at, {value, ListOf(kDriverTypes)});
      return;
    case Value::YesNo:
      if (!IsOneOf(at.value, kYesNoWords)) Add(c, Rule::YesNo, at, {NameOf(at), value});
      return;
    case Value::Number:
      if (!AllDigits(at.value)) Add(c, Rule::NotANumber, at, {NameOf(at), value});
      return;
    case Value::Access:
      CheckAccessValue(*at.line.access, at.value, AccessSource::Config, at.place, c.findings);
      return;
    case Value::Screen:
    case Value::LogFile:
    case Value::Script: CheckFileName(c, at, where); return;
    case Value::Text: return;
  }
}

void TakeLine(ConfigFile& c, const ReaderLine& line, const Surroundings& where) {
  const ConfigLine& config = ConfigLineNumbered(line.number);
  const std::size_t width = config.field.width;
  const ConfigLineAt at{
      config, {line.editorLine, line.number}, std::string_view(line.text).substr(0, width)};
  std::string& value = c.values[line.number - 1];
  value = std::string(at.value);
  if (line.length > width) {
    Add(c, Rule::ConfigTooWide, at,
        {NameOf(at), std::to_string(line.length), std::to_string(width)});
  }
  if (config.value == Value::Script) c.initialScript = value;
  CheckValue(c, at, where);
}

void FinishFile(ConfigFile& c, const ReaderLines& reader, std::size_t line18) {
  if (c.lines < kConfigLineCount) {
    c.findings.Add(Rule::ConfigShort, 0, 0,
                   {Counted(c.lines, "line"), std::to_string(c.lines + 1)});
  } else if (c.lines > kConfigLineCount) {
    c.findings.Add(Rule::ConfigLong, line18, kConfigLineCount + 1, {Counted(c.lines, "line")});
  }
  if (reader.LoneLfCount() > 0) {
    c.findings.Add(Rule::LfLineEnd, reader.FirstLoneLfEditorLine(), reader.FirstLoneLfReaderLine(),
                   {std::to_string(reader.LoneLfCount())});
  }
  if (reader.EndedAtCtrlZ() && reader.BytesAfterCtrlZ() > 0) {
    c.findings.Add(Rule::CtrlZ, reader.CtrlZEditorLine(), 0,
                   {Counted(reader.BytesAfterCtrlZ(), "byte")});
  }
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

ReadingResult CheckConfigFile(const FoundFile& file, const Surroundings& where, ConfigFile& out) {
  ReaderLines reader(where.files);
  ReadingResult opened = reader.Open(file);
  if (!opened.Ok()) return opened;
  ReaderLine line;
  std::size_t line18 = 0;
  while (reader.Next(line)) {
    ++out.lines;
    if (line.number <= kConfigLineCount) TakeLine(out, line, where);
    if (line.number == kConfigLineCount + 1) line18 = line.editorLine;
  }
  if (reader.ReadError().empty()) {
    FinishFile(out, reader, line18);
  } else {
    // A cut file is not judged as a whole: only the lines read stand.
    out.findings.Add(Rule::ReadFailed, reader.ReadErrorEditorLine(), 0, {reader.ReadError()});
  }
  return {};
}

std::string LabelOfConfigLine(std::size_t line) {
  const ConfigLine& config = ConfigLineNumbered(line);
  if (config.access != nullptr) {
    const std::string_view lead = config.access->lead;
    const std::size_t bracket = lead.find(" [");
    return Trimmed(lead.substr(0, bracket));
  }
  return Trimmed(config.prompt.label);
}
