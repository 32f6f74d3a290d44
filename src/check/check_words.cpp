#include "check/check_words.h"

#include <array>
#include <string_view>

#include "formats/access_values.h"
#include "formats/answer_check_rules.h"

namespace {

// What each access value does, in the order of the record; "%" stands for
// the value, and "s" ends a unit that one of it leaves without.
constexpr std::array<std::string_view, 6> kAccessWords = {
    "security level %", "daily time % minutes",           "daily download byte limit %",
    "conferences %",    "registration expires in % days", "expired security level %",
};

bool IsOne(std::string_view value) {
  return AllDigits(value) && value.find_first_not_of('0') != std::string::npos &&
         std::stoi(std::string(value)) == 1;
}

std::string Filled(std::string_view words, const std::string& value) {
  std::string out(words);
  // A value of 1 turns "daily time % minutes" into "daily time 1 minute". This has to run before
  // the replacement, because it looks for the placeholder.
  if (IsOne(value) && out.back() == 's' && out.find("% ") != std::string::npos) out.pop_back();
  return out.replace(out.find('%'), 1, value);
}

std::string Length(std::string_view value) {
  const std::string text(value);
  return AllDigits(text) ? std::to_string(std::stoi(text)) : "'" + text + "'";
}

std::string Conferences(std::string_view list) {
  if (ConferenceListAsWritten(list) != list) return "'" + std::string(list) + "'";
  std::string out;
  for (int number : MarkConferences(list).numbers) {
    if (!out.empty()) out += ", ";
    out += std::to_string(number);
  }
  return out;
}

std::string Kind(const CheckValues& v) {
  const std::string type(v[kEditType]);
  const std::string keyword(v[kKeywordOrNumber]);
  if (type == kNoCheck) return "no check";
  if (type == kBlankCheck) return "blank answer check";
  if (type == kPhoneCheck) return "phone number characters check";
  if (type == kWordCheck) return "word check for " + keyword;
  if (type == kNumberCheck) return "number comparison: passes at " + keyword + " or more";
  if (type == kListCheck) return "list check in " + keyword + ".LST";
  return "edit type '" + type + "', which checks nothing";
}

std::string Access(const CheckValues& v) {
  const std::string flag(v[kAdjustFlag]);
  if (flag == kFlagNo) return "no access change";
  if (flag != kFlagYes) return "adjust flag '" + flag + "'";
  std::string out;
  for (std::size_t i = 0; i < kAccessValues.size(); ++i) {
    const std::string value(v[kFirstAccessValue + i]);
    if (value == kAccessDefault) continue;
    if (!out.empty()) out += ", ";
    const bool list = kAccessValues[i].form == AccessForm::ConferenceList;
    out += Filled(kAccessWords[i], list ? Conferences(value) : value);
  }
  return out.empty() ? "access adjusted, every value ~ (unchanged)" : out;
}

std::string BranchWords(const CheckValues& v) {
  const std::string flag(v[kBranchFlag]);
  if (flag == kFlagYes) return "branch to " + std::string(v[kBranchFile]);
  if (flag == kFlagNo) return "no branch";
  return "branch flag '" + flag + "'";
}

}  // namespace

std::string CheckInWords(const CheckValues& v) {
  // The maximum alone chooses the form: 1 to 1 gives "character", 1 to 20 gives "characters".
  const std::string unit = IsOne(v[kMaxLength]) ? " character; " : " characters; ";
  std::string out = "answer of " + Length(v[kMinLength]) + " to " + Length(v[kMaxLength]) + unit;
  out += Kind(v);
  const std::string passed = Access(v) + "; " + BranchWords(v);
  // For types that do not use the access and branch fields, those appear only when a flag is
  // something other than kFlagNo, so that values still held in the record are not hidden.
  if (AsksWhatAPassedCheckDoes(v[kEditType]) || v[kEditType] == kListCheck) {
    out += "; when it passes: " + passed;
  } else if (v[kAdjustFlag] != kFlagNo || v[kBranchFlag] != kFlagNo) {
    out += "; not asked for this type, but held: " + passed;
  }
  return out;
}
