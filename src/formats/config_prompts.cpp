#include "formats/config_prompts.h"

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
      for (std::string_view word : kDriverTypes) {
        if (answer == word) return true;
      }
      return false;
    case AnswerRule::TwoOrMore: return answer.size() >= 2;
    case AnswerRule::ScriptName: return !answer.empty();
  }
  return false;
}
