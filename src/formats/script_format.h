// The script data file: its lines, and the answer-check ("$") line with
// its thirteen fields.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "formats/state_fields.h"
#include "state/program_state.h"
#include "text/bounded_text.h"

// What a line is, by its first character (its marker).
enum class LineKind {
  Bulletin,
  BulletinComment,
  BulletinQuestion,
  ScriptComment,
  ScriptQuestion,
  AnswerCheck
};

struct ScriptLineKind {
  char marker;
  LineKind kind;
  std::string_view name;
  bool isQuestion;      // an answer-check line belongs right behind it
  bool dropsSemicolon;  // its editor shows and keeps the text without one leading ";"
};

// The six markers; any other first character, or none, ends the script.
inline constexpr std::array<ScriptLineKind, 6> kScriptLineKinds = {{
    {'%', LineKind::Bulletin, "bulletin", false, false},
    {'&', LineKind::BulletinComment, "bulletin comment", false, false},
    {'*', LineKind::BulletinQuestion, "bulletin question", true, false},
    {'@', LineKind::ScriptComment, "script comment", false, true},
    {'#', LineKind::ScriptQuestion, "script question", true, false},
    {'$', LineKind::AnswerCheck, "answer check", false, false},
}};

// The kind of a line with this first character; none for an empty line or
// an unknown marker.
const ScriptLineKind* LineKindOf(std::string_view line);

// The current text that the editor of a marker shows for a line's text
// (the line behind its marker): its first 79 characters, a script comment's
// without one leading ";".
using ItemText = BoundedText<79>;
ItemText ItemTextOf(char marker, std::string_view lineText);
// Whether the text an editor has chosen (the reply, or on ENTER the current
// text) deletes the item: it begins with a blank.
inline bool DeletesItem(std::string_view chosen) { return !chosen.empty() && chosen[0] == ' '; }

// At most this many characters of a line are read.
inline constexpr std::size_t kScriptLineWidth = 255;

// One place of a "$" line: its name, its field and the default that an
// empty or single-blank field takes.
struct CheckPlace {
  std::string_view name;
  StateField field;
  std::string_view defaultValue;
};
// The thirteen places in the order in which they stand in the line.
std::span<const CheckPlace, 13> AnswerCheckPlaces();

void ReadScriptLine(Context& ctx);
void WriteScriptLine(Context& ctx);
void ParseAnswerCheck(Context& ctx);
void ComposeAnswerCheck(Context& ctx);
void ResetScriptItems(Context& ctx);

// How one field stands in a composed "$" line. Leading blanks and control
// characters are dropped and the field ends at its first blank, control
// character, ";" or ",", so that the line always splits back into its
// thirteen places. A value of blanks alone (an access value typed as two
// blanks) and an empty one are written as they are; any other value with
// nothing left is written as a single blank. Both read back as the default.
std::string ComposedField(std::string_view value);
