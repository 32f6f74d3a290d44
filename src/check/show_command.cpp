#include "check/show_command.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "check/check_words.h"
#include "check/config_check.h"
#include "check/script_check.h"

namespace {

// The finding of a read that failed part way: a cut file is not shown as
// if it were whole.
const Finding* ReadFailure(const FindingList& findings) {
  for (const Finding& finding : findings.items) {
    if (finding.rule == Rule::ReadFailed) return &finding;
  }
  return nullptr;
}

// Four digits, two blanks, these 17 columns and two more blanks make 25, the width that
// `kItemIndent` must match.
constexpr int kKindWidth = 17;
constexpr const char* kItemIndent = "                         ";  // under an item's text
constexpr const char* kValueIndent = "        ";                  // under a label
constexpr const char* kFileIndent = "      ";                     // findings of no item

std::vector<Finding> SortedFindings(const FindingList& list) {
  std::vector<Finding> findings = list.items;
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return findings;
}

std::string Mark(const Finding& finding, Charset charset) {
  const RuleRow& row = RowOf(finding.rule);
  std::string out;
  if (finding.line > 0) out = "line " + std::to_string(finding.line) + ": ";
  out += std::string(LevelName(row.level)) + ": " + MessageOf(finding, charset) + " [" +
         std::string(row.id) + "]";
  return out;
}

// The findings that belong to no line that is shown.
void ShowLeftOver(const std::vector<Finding>& findings, const std::vector<bool>& shown,
                  const CheckOptions& o, const LineSink& out) {
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (!shown[i]) out(kFileIndent + Mark(findings[i], o.charset) + "\n");
  }
}

// Shows the findings about the reader's line `readerLine` under `indent`.
void ShowMarks(const std::vector<Finding>& findings, std::vector<bool>& shown,
               std::size_t readerLine, const char* indent, const CheckOptions& o,
               const LineSink& out) {
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (readerLine == 0 || findings[i].readerLine != readerLine) continue;
    out(indent + Mark(findings[i], o.charset) + "\n");
    shown[i] = true;
  }
}

std::string ItemLine(const ScriptItem& item, Charset charset) {
  char head[32];
  (void)std::snprintf(head, sizeof head, "%4zu  %-*s  ", item.number, kKindWidth,
                      std::string(item.kind->name).c_str());
  const bool alone = item.kind->kind == LineKind::AnswerCheck;
  return head + (alone ? std::string("(no question before it)") : Visible(item.text, charset));
}

// The script as its check found it, then its items as a second reading
// gives them, one at a time: none is kept. A failure, with the reason,
// when the second reading is not the first (the file changed in between).
ReadingResult ShowScript(const FoundFile& file, const Surroundings& where, const ScriptFile& script,
                         const CheckOptions& o, const LineSink& out) {
  out("script of " + Counted(script.lines, "line") + ", " + Counted(script.itemCount, "item") +
      "\n");
  const std::vector<Finding> findings = SortedFindings(script.findings);
  std::vector<bool> shown(findings.size(), false);
  const ItemSink showItem = [&](const ScriptItem& item) {
    if (item.number > script.itemCount) return;  // the file grew: told below
    out(ItemLine(item, o.charset) + "\n");
    ShowMarks(findings, shown, item.readerLine, kItemIndent, o, out);
    if (!item.check) return;
    FindingList again;  // found once already
    const CheckValues values = CheckAnswerFields(*item.check, {}, again);
    out(kItemIndent + Visible(CheckInWords(values), o.charset) + "\n");
    if (item.checkReaderLine != item.readerLine) {
      ShowMarks(findings, shown, item.checkReaderLine, kItemIndent, o, out);
    }
  };
  ScriptFile second;
  ReadingResult read = CheckScriptFile(file, where, showItem, second);
  if (!read.Ok()) return read;
  if (second.lines != script.lines || second.itemCount != script.itemCount ||
      ReadFailure(second.findings) != nullptr) {
    return ReadingResult::Failed("it changed while it was shown");
  }
  ShowLeftOver(findings, shown, o, out);
  return {};
}

// Quotes make blanks at either end visible: a value of one blank shows as " " in quotes. The empty
// case must come first, as `front()` and `back()` need a character.
std::string ShownValue(const std::string& value, Charset charset) {
  if (value.empty()) return "(empty)";
  std::string visible = Visible(value, charset);
  if (value.front() == ' ' || value.back() == ' ') return "\"" + visible + "\"";
  return visible;
}

void ShowConfig(const ConfigFile& config, const CheckOptions& o, const LineSink& out) {
  out("configuration of " + Counted(config.lines, "line") + "\n");
  const std::vector<Finding> findings = SortedFindings(config.findings);
  std::vector<bool> shown(findings.size(), false);
  for (std::size_t line = 1; line <= kConfigLineCount; ++line) {
    char head[16];
    (void)std::snprintf(head, sizeof head, "%4zu  ", line);
    out(head + LabelOfConfigLine(line) + "  [" + std::string(ConfigLineNumbered(line).key) + "]\n");
    const bool there = line <= config.lines;
    out(kValueIndent +
        (there ? ShownValue(config.values[line - 1], o.charset)
               : std::string("(no such line: read as empty)")) +
        "\n");
    ShowMarks(findings, shown, there ? line : 0, kValueIndent, o, out);
  }
  ShowLeftOver(findings, shown, o, out);
}

}  // namespace

int RunShowCommand(const std::string& name, const CheckOptions& options, const LineSink& out,
                   const LineSink& err) {
  std::string why;
  const FoundFile found = LocateNamedFile(options.files, name, why);
  const bool located = found.state == FoundFile::State::Found;
  const std::string& path = found.path;
  const std::string folder = options.files.FolderOf(path);
  const Surroundings where{options.files, folder, folder};
  Finding failure{Rule::CannotRead, 0, 0, {why}};
  if (found.state == FoundFile::State::LinkOutside)
    failure = {Rule::LinkOutside, 0, 0, {"file", name}};
  ReadingResult read = located ? ReadingResult() : ReadingResult::Failed(why);
  if (read.Ok() && KindOfFile(options.files, found) == FileKind::Config) {
    ConfigFile config;
    read = CheckConfigFile(found, where, config);
    if (const Finding* cut = ReadFailure(config.findings)) failure = *cut;
    if (read.Ok() && failure.rule != Rule::ReadFailed) ShowConfig(config, options, out);
  } else if (read.Ok()) {
    ScriptFile script;
    read = CheckScriptFile(found, where, nullptr, script);
    if (const Finding* cut = ReadFailure(script.findings)) failure = *cut;
    if (read.Ok() && failure.rule != Rule::ReadFailed) {
      read = ShowScript(found, where, script, options, out);
    }
  }
  if (read.Ok() && failure.rule != Rule::ReadFailed) return 0;
  if (failure.rule == Rule::CannotRead) failure.values = {read.Why()};
  err(CompilerLine(located ? ShownPath(path) : name, failure, options.charset) + "\n");
  return 1;
}
