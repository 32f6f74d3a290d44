/*
 * Keeps the questions of the configuration dialogue in one constant table and judges typed
 * answers. Each entry carries a Rule, which Accepts turns into a yes or no for an answer; neither
 * function changes any state.
 */
#include "config/config_prompts.h"

namespace {

constexpr std::array<ConfigPrompt, 11> kPrompts = {{
    {FieldOf<&DoorConfig::DriverType>(), "   Driver type [HANDSHAKE, INTERRUPT, BIOS]", 9, true,
     Rule::DriverWord, 1},
    {FieldOf<&DoorConfig::BbsName>(), "   Name of your BBS", 40, true, Rule::TwoOrMore, 2},
    {FieldOf<&DoorConfig::LogWithoutUpgrade>(),
     "   Do you want to write the log file if there is no upgrade?", 3, true, Rule::TwoOrMore, 3},
    {FieldOf<&DoorConfig::WriteComment2>(),
     "   Do you want \"Registered via Brindlex\" written to USERS Comment2 field?", 3, true,
     Rule::TwoOrMore, 4},
    {FieldOf<&DoorConfig::ShowOpeningScreen>(), "   Do you want to display the opening screen?", 3,
     true, Rule::TwoOrMore, 5},
    {FieldOf<&DoorConfig::OpeningQuestion>(),
     "   What question would you like to ask when Brindlex first opens?", 68, false,
     Rule::TwoOrMore, 17},
    {FieldOf<&DoorConfig::WelcomeScreen>(), "   Name and location of Welcome Screen to use", 40,
     true, Rule::TwoOrMore, 6},
    {FieldOf<&DoorConfig::ClosingScreen>(), "   Name and location of Closing Screen to use", 40,
     true, Rule::TwoOrMore, 7},
    {FieldOf<&DoorConfig::LogFile>(), "   Name and location of Log file to use", 40, true,
     Rule::TwoOrMore, 8},
    {FieldOf<&DoorConfig::InitialScript>(),
     "   Filename of your initial opening script (NO extension please)", 14, true,
     Rule::ScriptName, 9},
    {FieldOf<&DoorConfig::MaxSecurity>(), "   Maximum security to enable upgrade?  ", 3, true,
     Rule::TwoOrMore, 10},
}};

}  // namespace

std::span<const ConfigPrompt, 11> ConfigPrompts() { return kPrompts; }

bool Accepts(Rule rule, std::string_view answer) {
  switch (rule) {
    case Rule::DriverWord:
      // The match is exact, case included, so the answer must already have the spelling of the
      // word list.
      for (std::string_view word : kDriverTypes) {
        if (answer == word) return true;
      }
      return false;
    // Length alone decides: "Y" is refused, "NO" passes.
    case Rule::TwoOrMore: return answer.size() >= 2;
    case Rule::ScriptName: return !answer.empty();
  }
  // Reached only by a value that is none of the cases above, which is refused.
  return false;
}
