#include "formats/script_format.h"

#include <array>

#include "files/text_file.h"
#include "formats/access_values.h"
#include "formats/answer_check_rules.h"
#include "text/text_utils.h"

namespace {

using S = ProgramState;
using C = AnswerCheck;
using A = AccessAdjustment;

using Place = CheckPlace;

// Parsing and composing both walk this table, so its order is the file format. The access rows
// take their names from kAccessValues by index; a new order there has to be matched here.
constexpr std::array<Place, 13> kPlaces = {{
    {"minimum length", FieldOf<&S::Check, &C::MinLength>(), "01"},
    {"maximum length", FieldOf<&S::Check, &C::MaxLength>(), "68"},
    {"edit type", FieldOf<&S::Check, &C::EditType>(), kNoCheck},
    {"keyword or number", FieldOf<&S::Check, &C::KeywordOrNumber>(), kNoValue},
    {"adjust flag", FieldOf<&S::Check, &C::AdjustFlag>(), kFlagNo},
    {kAccessValues[0].name, FieldOf<&S::WorkingAccess, &A::SecurityLevel>(), kAccessDefault},
    {kAccessValues[1].name, FieldOf<&S::WorkingAccess, &A::DailyTimeLimit>(), kAccessDefault},
    {kAccessValues[2].name, FieldOf<&S::WorkingAccess, &A::DailyByteLimit>(), kAccessDefault},
    {kAccessValues[3].name, FieldOf<&S::WorkingAccess, &A::ConferenceList>(), kAccessDefault},
    {kAccessValues[4].name, FieldOf<&S::WorkingAccess, &A::DaysUntilExpiry>(), kAccessDefault},
    {kAccessValues[5].name, FieldOf<&S::WorkingAccess, &A::ExpiredSecurityLevel>(), kAccessDefault},
    {"branch flag", FieldOf<&S::Check, &C::BranchFlag>(), kFlagNo},
    {"branch file", FieldOf<&S::Check, &C::BranchFile>(), kNoValue},
}};

bool EndsField(unsigned char c) { return IsBlankOrControl(c) || c == ';' || c == ','; }

}  // namespace

const ScriptLineKind* LineKindOf(std::string_view line) {
  if (line.empty()) return nullptr;
  for (const ScriptLineKind& kind : kScriptLineKinds) {
    if (kind.marker == line[0]) return &kind;
  }
  return nullptr;
}

ItemText ItemTextOf(char marker, std::string_view lineText) {
  const ScriptLineKind* kind = LineKindOf(std::string_view(&marker, 1));
  const bool drop = kind != nullptr && kind->dropsSemicolon;
  // Only one is dropped, and before the cut to 79 characters: for '@', ";;note" becomes ";note".
  if (drop && !lineText.empty() && lineText[0] == ';') lineText.remove_prefix(1);
  return lineText;
}

std::span<const CheckPlace, 13> AnswerCheckPlaces() { return kPlaces; }

void ReadScriptLine(Context& ctx) {
  ProgramState& s = ctx.state;
  s.LineText = ReadTextLine(ctx, s.InputFile, kScriptLineWidth);
  s.Answer = " ";
  // Copied before the erase below removes it; an empty line leaves the marker empty.
  s.Marker = s.LineText.View().substr(0, 1);
  s.LineText.EraseFront(1);
}

void WriteScriptLine(Context& ctx) {
  ProgramState& s = ctx.state;
  WriteTextLine(ctx, s.OutputFile, s.LineText.View());
  s.Answer = " ";
  s.LineText = " ";
}

void ParseAnswerCheck(Context& ctx) {
  ProgramState& s = ctx.state;
  for (const Place& p : kPlaces) p.field.set(s, NextToken(s.LineText).View());
  // Fields that came back without a value are filled in afterwards: a maximum length of one blank
  // becomes "68".
  for (const Place& p : kPlaces) {
    std::string_view value = p.field.get(s);
    if (value.empty() || value == " ") p.field.set(s, p.defaultValue);
  }
}

std::string ComposedField(std::string_view value) {
  // Blanks alone are written as typed: they read back as the default and
  // move no other field.
  if (value.find_first_not_of(' ') == std::string_view::npos) return std::string(value);
  std::size_t start = 0;
  while (start < value.size() && IsBlankOrControl(static_cast<unsigned char>(value[start]))) {
    ++start;
  }
  std::size_t stop = start;
  while (stop < value.size() && !EndsField(static_cast<unsigned char>(value[stop]))) ++stop;
  if (stop > start) return std::string(value.substr(start, stop - start));
  return " ";
}

void ComposeAnswerCheck(Context& ctx) {
  ProgramState& s = ctx.state;
  // Reading took the marker off, so it is put back here. With every field at its default the line
  // is "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;".
  std::string line = "$";
  for (const Place& p : kPlaces) {
    line += ComposedField(p.field.get(s));
    line += ';';
  }
  s.LineText = line;
}

void ResetScriptItems(Context& ctx) {
  ProgramState& s = ctx.state;
  s.ScriptQuestionText = "NONE";
  s.ScriptCommentText = "NONE";
  s.BulletinText = "NONE";
  s.BulletinQuestionText = "NONE";
  s.BulletinCommentText = "NONE";
  // This also resets WorkingAccess, since six of the places lie there.
  for (const Place& p : kPlaces) p.field.set(s, p.defaultValue);
}
