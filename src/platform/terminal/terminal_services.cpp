// The terminal backend's other services: the bell, the environment and the
// time of day.
#include <cstdlib>
#include <ctime>

#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal.h"
#include "text/text_utils.h"

// The bell goes with the screen's output, in order.
void TerminalPlatform::Beep() {
  if (open_) Queue(std::string_view(&seq::kBell, 1));
}

// Asked once, at start: standard input does not change during the run.
bool TerminalPlatform::StdinIsConsole() { return stdinIsConsole_; }

// DOS keeps its variables' names in upper case.
std::optional<std::string> TerminalPlatform::GetEnv(std::string_view name) {
  std::string upper = UpperCaseCopy(name);
  const char* value = std::getenv(upper.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void TerminalPlatform::GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  hours = local.tm_hour;
  minutes = local.tm_min;
  seconds = local.tm_sec;
  hundredths = static_cast<int>(now.tv_nsec / 10000000);
}
