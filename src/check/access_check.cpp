/*
 * Judges one access value and adds what is wrong with it to the caller's findings. The default
 * passes at once, an empty value matters only in a configuration, and the rest is tested by the
 * value's form. Conference lists and numbers are rebuilt in the form the program would write, and
 * a difference from the given text is the finding.
 */
#include "check/access_check.h"

#include <string>

#include "text/text_utils.h"

namespace {

void CheckConferenceList(std::string_view list, ValuePlace place, FindingList& findings) {
  const MarkedConferences marked = MarkConferences(list);
  if (marked.piecesMarked < marked.pieces) {
    // Pieces are two characters wide, so with 3 pieces marked the one reported starts at offset 6.
    // The order is not compared after this.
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
  // Each number sets one position, 3 setting index 2, so the order and repeats of the given list
  // drop out. The range test keeps the index inside the entry.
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
