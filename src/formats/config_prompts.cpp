#include "formats/config_prompts.h"

#include <utility>

#include "files/file_names.h"
#include "formats/access_values.h"
#include "text/text_utils.h"

namespace {

// The lines in the order in which S asks them.
constexpr std::array<std::size_t, 11> kDialogueOrder = {1, 2, 3, 4, 5, 17, 6, 7, 8, 9, 10};

constexpr std::array<ConfigPrompt, 11> MakePrompts() {
  std::array<ConfigPrompt, 11> prompts{};
  for (std::size_t i = 0; i < kDialogueOrder.size(); ++i) {
    const ConfigLine& line = ConfigLines()[kDialogueOrder[i] - 1];
    prompts[i] = {line.field,       line.prompt.label, line.prompt.dashes, line.prompt.upperCase,
                  line.prompt.rule, line.number};
  }
  return prompts;
}

}  // namespace

std::span<const ConfigPrompt, 11> ConfigPrompts() {
  static const std::array<ConfigPrompt, 11> kPrompts = MakePrompts();
  return kPrompts;
}

bool Accepts(AnswerRule rule, std::string_view answer) {
  switch (rule) {
    case AnswerRule::DriverWord:
      // The comparison is exact: "BIOS" passes, "bios" does not.
      for (std::string_view word : kDriverTypes) {
        if (answer == word) return true;
      }
      return false;
    case AnswerRule::TwoOrMore: return answer.size() >= 2;
    case AnswerRule::ScriptName: return !answer.empty();
  }
  // Reached only by a value that is none of the enumerators; it is refused.
  return false;
}

std::string StoredAnswer(AnswerRule rule, std::string_view answer) {
  std::string stored(answer);
  if (rule == AnswerRule::ScriptName) stored += kScriptExtension;
  return stored;
}

std::string_view StoredStartingValue(std::string_view value) {
  return value.empty() || value == " " ? kAccessDefault : value;
}

namespace {

constexpr std::size_t kAnswerWidth = decltype(ProgramState::Answer)::Capacity();

TakenValue Refused(std::string why) { return {false, {}, std::move(why)}; }

TakenValue Fitting(const ConfigLine& line, std::string value) {
  if (value.size() > line.field.width) {
    return Refused("longer than the " + std::to_string(line.field.width) +
                   " characters of the line: S would cut it to \"" +
                   value.substr(0, line.field.width) + "\"");
  }
  return {true, std::move(value), {}};
}

// The initial script: the name that S asks, without its extension, and
// stored with ".DAT"; a name given with ".DAT" is taken as the stored one.
TakenValue ScriptValue(const ConfigLine& line, const std::string& answer) {
  const bool withExtension = std::string_view(answer).ends_with(kScriptExtension);
  const std::string stored = withExtension ? answer : StoredAnswer(AnswerRule::ScriptName, answer);
  if (stored.size() == kScriptExtension.size())
    return Refused("S takes a name of 1 character or more");
  return Fitting(line, stored);
}

TakenValue PromptedValue(const ConfigLine& line, std::string_view typed) {
  const std::string answer = line.prompt.upperCase ? UpperCaseCopy(typed) : std::string(typed);
  switch (line.prompt.rule) {
    case AnswerRule::DriverWord:
      if (!Accepts(line.prompt.rule, answer)) {
        return Refused("S takes only " + ListOf(kDriverTypes) + " as the driver type");
      }
      break;
    case AnswerRule::TwoOrMore:
      if (!Accepts(line.prompt.rule, answer)) {
        return Refused("S takes an answer of 2 characters or more");
      }
      break;
    case AnswerRule::ScriptName: return ScriptValue(line, answer);
  }
  return Fitting(line, answer);
}

bool AllDigitsText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The conferences as the entry of marks under the ruler would build them.
TakenValue ConferenceValue(std::string_view typed) {
  if (typed.empty() || typed == kAccessDefault) return {true, std::string(kAccessDefault), {}};
  std::string entry(kConferenceCount, ' ');
  bool numbers = typed.size() % 2 == 0;
  for (std::size_t i = 0; numbers && i < typed.size(); i += 2) {
    const std::string_view piece = typed.substr(i, 2);
    const int n = AllDigitsText(piece) ? DigitsToInt(piece) : 0;
    numbers = n >= 1 && n <= kConferenceCount;
    if (numbers) entry[static_cast<std::size_t>(n - 1)] = 'X';
  }
  if (!numbers || ConferenceListFromEntry(entry) != typed) {
    return Refused(
        "the conferences are two-digit numbers 01 to 39, rising, without repeats "
        "(as 010539), or ~ for none");
  }
  return {true, std::string(typed), {}};
}

TakenValue AccessValueTyped(const ConfigLine& line, std::string_view typed) {
  switch (line.access->form) {
    case AccessForm::ConferenceList: return ConferenceValue(typed);
    case AccessForm::Number:
      if (!AllDigitsText(typed)) return Refused("S keeps only the digits of this value");
      return Fitting(line, NumberFromAnswer(typed).Str());
    case AccessForm::AsTyped: break;
  }
  if (typed.empty()) return Refused("an empty answer keeps the value: give ~ for none");
  TakenValue taken = Fitting(line, std::string(typed));
  if (taken.taken) taken.value = StoredStartingValue(taken.value);
  return taken;
}

}  // namespace

TakenValue TakeTypedValue(const ConfigLine& line, std::string_view typed,
                          std::string_view current) {
  if (typed == current) return {true, std::string(current), {}};
  if (typed.size() > kAnswerWidth) {
    return Refused("longer than the " + std::to_string(kAnswerWidth) +
                   " characters that an answer holds");
  }
  return line.access != nullptr ? AccessValueTyped(line, typed) : PromptedValue(line, typed);
}
