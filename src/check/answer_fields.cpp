#include "check/answer_fields.h"

#include <algorithm>
#include <string>

#include "formats/answer_check_rules.h"
#include "formats/script_format.h"
#include "text/text_utils.h"

namespace {

// The fields as the split takes them off the line, one after another,
// until nothing is left: views into the line, the first thirteen kept.
struct Fields {
  std::array<std::string_view, kCheckPlaces> first;
  std::size_t count = 0;
  std::string_view operator[](std::size_t i) const { return i < count ? first[i] : ""; }
};

Fields SplitFields(std::string_view text) {
  Fields fields;
  std::string_view rest = text.substr(0, kMaxJoined);
  while (!(rest = TrimmedView(rest)).empty()) {
    const std::string_view field = NextTokenOf(rest);
    if (fields.count < kCheckPlaces) fields.first[fields.count] = field;
    ++fields.count;
  }
  return fields;
}

// Fields past the known places have no name and are counted from one: index 13 gives "field 14".
std::string PlaceName(std::size_t i) {
  if (i < kCheckPlaces) return std::string(AnswerCheckPlaces()[i].name);
  return "field " + std::to_string(i + 1);
}

// Call it only with a character that cuts: whatever is neither a blank nor a comma is described as
// a control character.
std::string WhatCuts(char c) {
  if (c == ' ') return "a blank";
  if (c == ',') return "a comma";
  return std::string("the control character ") + c;
}

// The line as ComposeAnswerCheck lays it out, a ";" behind every field: a
// field that holds a character at which the split also cuts (after the
// blanks it may begin with) comes apart, and every field after it moves.
bool LayoutHolds(std::string_view text, std::size_t fieldCount, ValuePlace place,
                 FindingList& findings) {
  const std::string_view line = TrimmedView(text.substr(0, kMaxJoined));
  if (line.find(';') == std::string_view::npos) {
    if (fieldCount >= 2) findings.Add(Rule::OtherSeparators, place.line, place.readerLine, {});
    return true;
  }
  // One pass over the line: a field's blanks at its start are skipped,
  // and the first cut after them comes apart.
  std::size_t field = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const auto c = static_cast<unsigned char>(line[at]);
    if (c == ';') {
      ++field;
      start = at + 1;
    } else if (at == start && IsBlankOrControl(c)) {
      ++start;
    } else if (IsBlankOrControl(c) || c == ',') {
      const std::size_t stop = std::min(line.find(';', at), line.size());
      findings.Add(Rule::FieldSplit, place.line, place.readerLine,
                   {PlaceName(field), std::string(line.substr(start, stop - start)),
                    WhatCuts(static_cast<char>(c))});
      return false;
    }
  }
  return true;
}

CheckValues TakeValues(const Fields& fields, ValuePlace place, FindingList& findings) {
  CheckValues values;
  const auto places = AnswerCheckPlaces();
  for (std::size_t i = 0; i < kCheckPlaces; ++i) {
    const std::string_view field = fields[i];
    const std::size_t width = places[i].field.width;
    std::string_view& value = values[i];
    value = field.substr(0, width);
    if (field.size() > width) {
      findings.Add(Rule::FieldTooWide, place.line, place.readerLine,
                   {std::string(places[i].name), std::string(field), std::to_string(width),
                    std::string(value)});
    }
    if (value.empty() || value == " ") value = places[i].defaultValue;
  }
  return values;
}

void CheckLength(const CheckValues& v, std::size_t i, ValuePlace place, FindingList& findings) {
  const std::string_view name = AnswerCheckPlaces()[i].name;
  if (!AllDigits(v[i])) {
    findings.Add(Rule::LengthNotDigits, place.line, place.readerLine,
                 {std::string(name), std::string(v[i])});
  } else if (v[i].size() == 1) {
    findings.Add(Rule::LengthOneDigit, place.line, place.readerLine,
                 {std::string(name), std::string(v[i])});
  }
}

// A length of two digits at most.
int LengthOf(std::string_view digits) {
  int n = 0;
  for (const char c : digits) n = n * 10 + (c - '0');
  return n;
}

void CheckLengths(const CheckValues& v, ValuePlace place, FindingList& findings) {
  CheckLength(v, kMinLength, place, findings);
  CheckLength(v, kMaxLength, place, findings);
  if (AllDigits(v[kMinLength]) && AllDigits(v[kMaxLength]) &&
      LengthOf(v[kMinLength]) > LengthOf(v[kMaxLength])) {
    findings.Add(Rule::MinAboveMax, place.line, place.readerLine,
                 {std::string(v[kMinLength]), std::string(v[kMaxLength])});
  }
}

// At most one sign is dropped before the digits test: "-12" passes, while "--12" and "1.5" do not.
bool IsNumber(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  return AllDigits(text);
}

void CheckEditType(const CheckValues& v, ValuePlace place, FindingList& findings) {
  const std::string_view type = v[kEditType];
  const std::string_view keyword = v[kKeywordOrNumber];
  if (!IsEditType(type)) {
    findings.Add(Rule::UnknownEditType, place.line, place.readerLine,
                 {std::string(type), ListOf(kEditTypes)});
  } else if (type == kListCheck) {
    findings.Add(Rule::ListCheck, place.line, place.readerLine, {std::string(keyword)});
  } else if (type == kWordCheck && keyword == kNoValue) {
    findings.Add(Rule::CheckNone, place.line, place.readerLine, {"word check for", "keyword"});
  } else if (type == kWordCheck && AllDigits(v[kMaxLength]) &&
             keyword.size() > static_cast<std::size_t>(LengthOf(v[kMaxLength]))) {
    findings.Add(
        Rule::KeywordTooLong, place.line, place.readerLine,
        {std::string(keyword), std::to_string(keyword.size()), std::string(v[kMaxLength])});
  } else if (type == kNumberCheck && keyword == kNoValue) {
    findings.Add(Rule::CheckNone, place.line, place.readerLine,
                 {"number comparison with", "number"});
  } else if (type == kNumberCheck && !IsNumber(keyword)) {
    findings.Add(Rule::NumberNotNumber, place.line, place.readerLine, {std::string(keyword)});
  }
}

void CheckFlag(const CheckValues& v, std::size_t i, ValuePlace place, FindingList& findings) {
  if (v[i] != kFlagYes && v[i] != kFlagNo) {
    findings.Add(Rule::FlagNotYesNo, place.line, place.readerLine,
                 {std::string(AnswerCheckPlaces()[i].name), std::string(v[i])});
  }
}

}  // namespace

CheckValues CheckAnswerFields(std::string_view text, ValuePlace place, FindingList& findings) {
  const Fields fields = SplitFields(text);
  const bool layoutHolds = LayoutHolds(text, fields.count, place, findings);
  if (layoutHolds && fields.count < kCheckPlaces) {
    findings.Add(Rule::FieldCountShort, place.line, place.readerLine,
                 {Counted(fields.count, "field")});
  } else if (layoutHolds && fields.count > kCheckPlaces) {
    findings.Add(Rule::FieldCountLong, place.line, place.readerLine,
                 {Counted(fields.count, "field")});
  }
  FindingList cuts;
  CheckValues values = TakeValues(fields, place, layoutHolds ? findings : cuts);
  if (!layoutHolds) return values;  // the values have moved: what they hold says nothing more
  CheckLengths(values, place, findings);
  CheckEditType(values, place, findings);
  CheckFlag(values, kAdjustFlag, place, findings);
  CheckFlag(values, kBranchFlag, place, findings);
  for (std::size_t i = 0; i < kAccessValues.size(); ++i) {
    CheckAccessValue(kAccessValues[i], values[kFirstAccessValue + i], AccessSource::Script, place,
                     findings);
  }
  return values;
}
