#include "check/access_check.h"

#include <string>

#include "text/text_utils.h"

namespace {

// A list that is as the dialogue writes it (two-digit numbers from 01 to
// 39, each above the one before) is written as it stands: most lists are,
// and they need no marks.
bool WrittenAsItStands(std::string_view list) {
  if (list.size() % 2 != 0) return false;
  int last = 0;
  for (std::size_t i = 0; i < list.size(); i += 2) {
    const char tens = list[i];
    const char ones = list[i + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return false;
    const int number = (tens - '0') * 10 + (ones - '0');
    if (number <= last || number > kConferenceCount) return false;
    last = number;
  }
  return true;
}

void CheckConferenceList(std::string_view list, ValuePlace place, FindingList& findings) {
  if (WrittenAsItStands(list)) return;
  const MarkedConferences marked = MarkConferences(list);
  if (marked.piecesMarked < marked.pieces) {
    const std::string piece(list.substr(marked.piecesMarked * 2, 2));
    findings.Add(Rule::ConferenceNotListed, place.line, place.readerLine,
                 {std::string(list), piece});
    return;
  }
  const std::string written = ConferenceListAsWritten(list);
  if (written != list) {
    findings.Add(Rule::ConferenceOrder, place.line, place.readerLine, {std::string(list), written});
  }
}

void CheckNumber(const AccessValue& value, std::string_view text, ValuePlace place,
                 FindingList& findings) {
  if (!AllDigits(text)) {
    findings.Add(Rule::AccessNotDigits, place.line, place.readerLine,
                 {std::string(value.name), std::string(text)});
    return;
  }
  // The rebuilt number is cut to the field's width, so digits that run past the width differ from
  // it and are reported.
  const std::string written(
      NumberFromAnswer(text).View().substr(0, static_cast<std::size_t>(value.field.width)));
  if (written != text) {
    findings.Add(Rule::AccessNumberForm, place.line, place.readerLine,
                 {std::string(value.name), std::string(text), written});
  }
}

}  // namespace

std::string ConferenceListAsWritten(std::string_view list) {
  if (WrittenAsItStands(list)) return std::string(list);
  std::string entry(kConferenceCount, ' ');
  for (int number : MarkConferences(list).numbers) {
    if (number >= 1 && number <= kConferenceCount) {
      entry[static_cast<std::size_t>(number - 1)] = 'X';
    }
  }
  return ConferenceListFromEntry(entry);
}

void CheckAccessValue(const AccessValue& value, std::string_view text, AccessSource source,
                      ValuePlace place, FindingList& findings) {
  if (text == kAccessDefault) return;
  if (text.empty() || text == " ") {
    // A script's empty field reads back as "~"; S stores "~" for an empty value.
    if (source == AccessSource::Config) {
      findings.Add(Rule::AccessEmpty, place.line, place.readerLine, {std::string(value.name)});
    }
    return;
  }
  switch (value.form) {
    case AccessForm::AsTyped:
      if (!AllDigits(text)) {
        findings.Add(Rule::AccessNotNumber, place.line, place.readerLine,
                     {std::string(value.name), std::string(text)});
      }
      return;
    case AccessForm::ConferenceList: CheckConferenceList(text, place, findings); return;
    case AccessForm::Number: CheckNumber(value, text, place, findings); return;
  }
}
