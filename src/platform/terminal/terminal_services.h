// The terminal backend's services that need no terminal: the environment
// and the time of day.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace term_services {

// A variable of the environment, its name matched in upper case as DOS
// keeps its variables' names.
std::optional<std::string> EnvironmentValue(std::string_view name);
// The local time of day, in hundredths of a second at the finest.
void TimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths);

}  // namespace term_services
