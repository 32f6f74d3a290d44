#include "review_scripts.h"

#include <array>
#include <cstdio>

namespace {

// One line of each kind and the prompts that ENTER answers for it: an item
// one; a word check its two lengths, its type, its keyword and its two
// yes/no questions.
struct LineKind {
  const char* format;
  std::size_t prompts;
};

constexpr std::array<LineKind, 5> kItems = {{
    {"%%BULLETIN%05d", 1},
    {"&Read bulletin %d before you go on", 1},
    {"*Did you read bulletin %d?", 1},
    {"@Comment %d: the questions that follow are about your system", 1},
    {"#Question %d: which modem do you use?", 1},
}};
constexpr LineKind kCheck = {"$01;68;W;HAYES;N;~;~;~;~;~;~;N;NONE;", 6};

const LineKind& KindOf(int line, ScriptMix mix) {
  if (mix == ScriptMix::ItemsOnly) return kItems[static_cast<std::size_t>(line) % kItems.size()];
  const std::size_t place = static_cast<std::size_t>(line) % (kItems.size() + 1);
  return place < kItems.size() ? kItems[place] : kCheck;
}

}  // namespace

ReviewScript MakeScript(int lines, ScriptMix mix) {
  ReviewScript script{{}, 0};
  char text[128];
  for (int i = 0; i < lines; ++i) {
    const LineKind& kind = KindOf(i, mix);
    (void)std::snprintf(text, sizeof text, kind.format, i);
    script.text += text;
    script.text += "\r\n";
    script.prompts += kind.prompts;
  }
  return script;
}

std::string ReviewAnswers(const std::string& scriptName, std::size_t prompts) {
  std::string answers = scriptName + "\r\n";
  answers.reserve(answers.size() + 2 * prompts);
  for (std::size_t i = 0; i < prompts; ++i) answers += "\r\n";
  return answers;
}
