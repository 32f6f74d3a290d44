// The scripts that the review benchmark reviews, and the answers that take
// ENTER at every prompt of them.
#pragma once

#include <cstddef>
#include <string>

enum class ScriptMix {
  ItemsOnly,   // bulletins, their comments and questions, comments, questions
  WithChecks,  // the same with a "$" word check behind every question
};

struct ReviewScript {
  std::string text;     // the script file's bytes, CR LF line ends
  std::size_t prompts;  // the prompts that reviewing it asks
};

ReviewScript MakeScript(int lines, ScriptMix mix);
// The answers of a review on redirected standard input: the script's name,
// then an empty line for each prompt.
std::string ReviewAnswers(const std::string& scriptName, std::size_t prompts);
