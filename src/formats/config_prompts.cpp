/*
 * Holds the table behind the configuration dialogue and the test that takes or refuses a typed
 * answer. Each row ties a DoorConfig field to its label, width, case and rule, and the rule of a
 * row is what Accepts needs to judge the answer to it.
 */
#include "formats/config_prompts.h"

namespace {

constexpr std::array<ConfigPrompt, 11> kPrompts = {{
    {FieldOf<&DoorConfig::DriverType>(), "   Driver type [HANDSHAKE, INTERRUPT, BIOS]", 9, true,
     AnswerRule::DriverWord, 1},
    {FieldOf<&DoorConfig::BbsName>(), "   Name of your BBS", 40, true, AnswerRule::TwoOrMore, 2},
    {FieldOf<&DoorConfig::LogWithoutUpgrade>(),
     "   Do you want to write the log file if there is no upgrade?", 3, true, AnswerRule::TwoOrMore,
     3},
    {FieldOf<&DoorConfig::WriteComment2>(),
     "   Do you want \"Registered via Brindlex\" written to USERS Comment2 field?", 3, true,
     AnswerRule::TwoOrMore, 4},
    {FieldOf<&DoorConfig::ShowOpeningScreen>(), "   Do you want to display the opening screen?", 3,
     true, AnswerRule::TwoOrMore, 5},
    {FieldOf<&DoorConfig::OpeningQuestion>(),
     "   What question would you like to ask when Brindlex first opens?", 68, false,
     AnswerRule::TwoOrMore, 17},
    {FieldOf<&DoorConfig::WelcomeScreen>(), "   Name and location of Welcome Screen to use", 40,
     true, AnswerRule::TwoOrMore, 6},
    {FieldOf<&DoorConfig::ClosingScreen>(), "   Name and location of Closing Screen to use", 40,
     true, AnswerRule::TwoOrMore, 7},
    {FieldOf<&DoorConfig::LogFile>(), "   Name and location of Log file to use", 40, true,
     AnswerRule::TwoOrMore, 8},
    {FieldOf<&DoorConfig::InitialScript>(),
     "   Filename of your initial opening script (NO extension please)", 14, true,
     AnswerRule::ScriptName, 9},
    {FieldOf<&DoorConfig::MaxSecurity>(), "   Maximum security to enable upgrade?  ", 3, true,
     AnswerRule::TwoOrMore, 10},
}};

}  // namespace

std::span<const ConfigPrompt, 11> ConfigPrompts() { return kPrompts; }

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
