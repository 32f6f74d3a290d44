#include "check/check_rules.h"

#include <array>

namespace {

using enum Level;

constexpr std::array<RuleRow, 56> kRules = {{
    {Rule::LfLineEnd, Error, "lf-line-end",
     "line end LF without CR: the reader does not end a line here but reads on to the next CR "
     "(%1 in the file)"},
    {Rule::CtrlZ, Error, "ctrl-z",
     "Ctrl-Z before the end of the file: the reader stops here and never reads the %1 after it"},
    {Rule::LongLine, Error, "long-line",
     "line of %1 characters: the reader keeps the first 255 and skips the rest"},
    {Rule::ScriptStops, Error, "script-stops",
     "%1: the review and the door stop here; %2 never read"},
    {Rule::UnreadLastLine, Warning, "unread-last-line",
     "line with the unknown marker '%1': the review and the door stop here, and C drops it"},
    {Rule::EmptyScript, Note, "empty-script", "the script holds no item"},

    {Rule::ItemTooLong, Warning, "item-too-long",
     "%1 text of %2 characters: the editors keep the first 79"},
    {Rule::ItemLeadingBlank, Error, "item-leading-blank",
     "%1 text begins with a blank: C deletes the item%2, even on ENTER"},
    {Rule::CommentSemicolon, Note, "comment-semicolon",
     "script comment begins with ';': C drops that ';'"},
    {Rule::OrphanCheck, Error, "orphan-check",
     "\"$\" line after %1, not after a \"#\" or \"*\" line: no question owns it"},
    {Rule::MissingCheck, Warning, "missing-check",
     "%1 without a \"$\" line after it: its answer has no check"},

    {Rule::FieldCountShort, Warning, "field-count",
     "\"$\" line of %1, not thirteen: the missing ones take their defaults"},
    {Rule::FieldCountLong, Warning, "field-count-over",
     "\"$\" line of %1, not thirteen: the fields after the thirteenth are ignored, and C "
     "drops them"},
    {Rule::FieldSplit, Error, "field-split",
     "%1 '%2' holds %3, where the split cuts it: the fields after it move"},
    {Rule::OtherSeparators, Note, "other-separators",
     "fields separated by blanks or commas: the reader splits them there, C writes ';' instead"},
    {Rule::FieldTooWide, Warning, "field-too-wide",
     "%1 '%2' is longer than its %3 characters: the reader keeps '%4'"},
    {Rule::LengthNotDigits, Error, "length-not-digits", "%1 '%2' is not two digits"},
    {Rule::LengthOneDigit, Warning, "length-one-digit",
     "%1 '%2' is one digit; the dialogue writes two ('0%2')"},
    {Rule::MinAboveMax, Warning, "min-above-max",
     "minimum length %1 is above the maximum %2: an answer long enough to accept is kept cut to "
     "fewer characters"},
    {Rule::UnknownEditType, Error, "edit-type", "edit type '%1' is not one of %2"},
    {Rule::ListCheck, Note, "list-check",
     "edit type L: no menu line offers it; the keyword names the list file %1.LST"},
    {Rule::CheckNone, Warning, "check-none", "%1 NONE: no %2 was given"},
    {Rule::NumberNotNumber, Error, "number-not-number",
     "number comparison with '%1', which is not a number"},
    {Rule::KeywordTooLong, Warning, "keyword-too-long",
     "word check for '%1' of %2 characters, more than the maximum answer length %3: no caller "
     "can type it"},
    {Rule::FlagNotYesNo, Error, "flag", "%1 '%2' is neither Y nor N"},

    {Rule::AccessNotNumber, Note, "access-not-number", "%1 '%2' is neither '~' nor a number"},
    {Rule::AccessNotDigits, Error, "access-not-digits",
     "%1 '%2' is neither '~' nor a number, and the access dialogue stores only numbers here"},
    {Rule::AccessNumberForm, Warning, "access-number-form",
     "%1 '%2' is not as the access dialogue writes it ('%3')"},
    {Rule::ConferenceNotListed, Error, "conference-list",
     "conference list '%1': '%2' names no conference 01 to 39, so the ruler marks nothing from "
     "there on"},
    {Rule::ConferenceOrder, Warning, "conference-order",
     "conference list '%1' is not as the access dialogue writes it ('%2': each conference once, "
     "in order)"},
    {Rule::AccessEmpty, Warning, "access-empty", "%1 is empty: S stores '~' for it"},

    {Rule::BranchNone, Error, "branch-none", "branch to NONE: no script to branch to was given"},
    {Rule::BranchMissing, Error, "branch-missing", "branch to %1, which is not found"},
    {Rule::NotChecked, Note, "not-checked", "%1 %2 is not checked: %3 is not set"},
    {Rule::OutsideBoard, Warning, "outside-board",
     "%1 %2 leads outside the board's folders, not read"},
    {Rule::LinkOutside, Error, "link-outside",
     "%1 %2 is a symbolic link out of its folder, which C and S refuse (code 5): outside the "
     "board's folders, not read"},
    {Rule::CannotFollow, Error, "cannot-follow", "%1 %2 cannot be followed: %3"},

    {Rule::ConfigShort, Error, "config-short",
     "%1, not 17: the fields of lines %2 to 17 are read as empty, not as their defaults"},
    {Rule::ConfigLong, Warning, "config-long",
     "%1, not 17: the lines after the 17th are never read, and S drops them"},
    {Rule::ConfigTooWide, Warning, "config-too-wide",
     "%1 of %2 characters: the reader keeps the first %3"},
    {Rule::DriverType, Error, "driver-type", "driver type '%1' is not one of %2"},
    {Rule::YesNo, Warning, "yes-no", "%1 '%2' is neither YES nor NO"},
    {Rule::NotANumber, Warning, "not-a-number", "%1 '%2' is not a number"},
    {Rule::ScriptName, Warning, "script-name",
     "initial script '%1' does not end in .DAT: a name of nine or more letters is cut to 12 "
     "characters"},
    {Rule::InitialScriptEmpty, Error, "initial-script-empty",
     "no initial script is named: the door has no script to run first"},
    {Rule::InitialScriptMissing, Error, "initial-script-missing", "initial script %1 is not found"},
    {Rule::FileNameEmpty, Warning, "file-name-empty", "%1 is empty: it names no file"},
    {Rule::ScreenMissing, Warning, "screen-missing", "%1 %2 is not found"},
    {Rule::LogFolderMissing, Warning, "log-folder-missing", "log file %1: its folder is not found"},
    {Rule::LogMissing, Note, "log-missing", "log file %1 does not exist yet"},

    {Rule::BranchLoop, Warning, "branch-loop",
     "branch to %1, which is already on the path %2: a caller can go round forever"},
    {Rule::UnreachedScript, Note, "unreached-script",
     "no configuration in this folder reaches this script"},

    {Rule::CannotRead, Error, "cannot-read", "cannot be read: %1"},
    {Rule::ReadFailed, Error, "read-error",
     "cannot read: %1; what was read before is not checked as the whole file"},
    {Rule::RewriteLeftover, Note, "rewrite-leftover",
     "%1 beside it is a new version that a rewrite left unfinished: the next rewrite of this "
     "name removes it when no Brindset holds it"},
    {Rule::NothingToCheck, Note, "nothing-to-check",
     "no configuration (.CNF) and no script (.DAT) here: nothing to check"},
}};

}  // namespace

std::span<const RuleRow> AllRules() { return kRules; }

// A plain index with no search and no range check, so the value has to be one of the enumerators.
// The reference points into the constant table and stays valid for the whole run.
const RuleRow& RowOf(Rule rule) { return kRules[static_cast<std::size_t>(rule)]; }

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::Error: return "error";
    case Level::Warning: return "warning";
    case Level::Note: return "note";
  }
  return "note";
}

// Copies the message once from left to right and replaces each % that a digit from 1 to 9 follows.
// With "5" as second value, the message of LengthOneDigit ends in ('05'), since its 0 is plain
// text before %2. A value is appended to the result and not scanned again, so a % inside a file's
// text cannot start a replacement.
std::string MessageOf(const Finding& finding, Charset charset) {
  const std::string_view message = RowOf(finding.rule).message;
  std::string out;
  for (std::size_t i = 0; i < message.size(); ++i) {
    // The last character has no next one; the '\0' fails the digit test, so a % at the end is
    // copied as it is.
    const char next = i + 1 < message.size() ? message[i + 1] : '\0';
    // Just one digit is read: %12 would mean the first value followed by a plain 2.
    if (message[i] == '%' && next >= '1' && next <= '9') {
      const auto n = static_cast<std::size_t>(next - '1');
      // Placeholders count from 1 and values from 0, so %1 is values[0]. A finding may give fewer
      // values than its message names; the placeholder then vanishes from the text.
      if (n < finding.values.size()) out += Visible(finding.values[n], charset);
      ++i;
    } else {
      out += message[i];
    }
  }
  return out;
}

std::string CompilerLine(std::string_view fileName, const Finding& finding, Charset charset) {
  const RuleRow& row = RowOf(finding.rule);
  std::string out = VisibleName(fileName, charset);
  out += ":" + std::to_string(finding.line > 0 ? finding.line : 1);
  out += ": ";
  out += LevelName(row.level);
  out += ": ";
  out += MessageOf(finding, charset);
  out += " [";
  // The id need not follow the enumerator's name: UnknownEditType is shown as edit-type.
  out += row.id;
  out += "]";
  return out;
}
