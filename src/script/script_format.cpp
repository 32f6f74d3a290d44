/*
 * Moves script lines between the files and the shared state, and converts the "$" line to and from
 * its fields. Parsing, composing and resetting all walk kPlaces, so its order is the file format,
 * and a change there alters how existing scripts are read. LineText is the common buffer: reading
 * fills it, parsing uses it up, composing refills it and writing blanks it.
 */
#include "script/script_format.h"

#include <array>

#include "files/text_file.h"
#include "script/state_fields.h"
#include "text/text_utils.h"

namespace {

constexpr std::size_t kScriptLineWidth = 255;

// One place of a "$" line: its field and the default that an empty or
// single-blank field takes.
struct Place {
  StateField field;
  std::string_view defaultValue;
};

using S = ProgramState;
using C = AnswerCheck;
using A = AccessAdjustment;

// The thirteen places in the order in which they stand in the line.
constexpr std::array<Place, 13> kPlaces = {{
    {FieldOf<&S::Check, &C::MinLength>(), "01"},
    {FieldOf<&S::Check, &C::MaxLength>(), "68"},
    {FieldOf<&S::Check, &C::EditType>(), "N"},
    {FieldOf<&S::Check, &C::KeywordOrNumber>(), "NONE"},
    {FieldOf<&S::Check, &C::AdjustFlag>(), "N"},
    {FieldOf<&S::WorkingAccess, &A::SecurityLevel>(), "~"},
    {FieldOf<&S::WorkingAccess, &A::DailyTimeLimit>(), "~"},
    {FieldOf<&S::WorkingAccess, &A::DailyByteLimit>(), "~"},
    {FieldOf<&S::WorkingAccess, &A::ConferenceList>(), "~"},
    {FieldOf<&S::WorkingAccess, &A::DaysUntilExpiry>(), "~"},
    {FieldOf<&S::WorkingAccess, &A::ExpiredSecurityLevel>(), "~"},
    {FieldOf<&S::Check, &C::BranchFlag>(), "N"},
    {FieldOf<&S::Check, &C::BranchFile>(), "NONE"},
}};

// No composed field may contain these characters, since a separator inside a value would shift
// every later place.
bool EndsField(unsigned char c) { return IsBlankOrControl(c) || c == ';' || c == ','; }

}  // namespace

void ReadScriptLine(Context& ctx) {
  ProgramState& s = ctx.state;
  s.LineText = ReadTextLine(ctx, s.InputFile, kScriptLineWidth);
  s.Answer = " ";
  // The marker is saved before it is cut off: "$01;68" gives marker "$" and text "01;68". An empty
  // line gives an empty marker, which ends a review.
  s.Marker = s.LineText.View().substr(0, 1);
  s.LineText.EraseFront(1);
}

void WriteScriptLine(Context& ctx) {
  ProgramState& s = ctx.state;
  WriteTextLine(ctx, s.OutputFile, s.LineText.View());
  s.Answer = " ";
  // The blank keeps the written text from being parsed as the fields of the next answer check.
  s.LineText = " ";
}

void ParseAnswerCheck(Context& ctx) {
  ProgramState& s = ctx.state;
  // Each call takes the next field off LineText, so the places must be read in table order. A line
  // that is too short yields empty fields, which the second loop replaces with defaults.
  for (const Place& p : kPlaces) p.field.set(s, NextToken(s.LineText).View());
  for (const Place& p : kPlaces) {
    std::string_view value = p.field.get(s);
    if (value.empty() || value == " ") p.field.set(s, p.defaultValue);
  }
}

std::string ComposedField(std::string_view value) {
  std::size_t start = 0;
  while (start < value.size() && IsBlankOrControl(static_cast<unsigned char>(value[start]))) {
    ++start;
  }
  std::size_t stop = start;
  while (stop < value.size() && !EndsField(static_cast<unsigned char>(value[stop]))) ++stop;
  if (stop > start) return std::string(value.substr(start, stop - start));
  // A value with nothing usable in it, such as ";;", becomes a single blank, which callers test
  // for and which parsing turns into the default.
  return value.empty() ? std::string() : std::string(" ");
}

void ComposeAnswerCheck(Context& ctx) {
  ProgramState& s = ctx.state;
  std::string line = "$";
  // Each field ends with ";", the last one too. With all defaults the line is
  // "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;".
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
  // Clears what an earlier command in the same run left in Check and WorkingAccess.
  for (const Place& p : kPlaces) p.field.set(s, p.defaultValue);
}
