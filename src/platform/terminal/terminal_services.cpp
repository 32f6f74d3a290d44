#include "platform/terminal/terminal_services.h"

#include <cstdlib>
#include <ctime>

#include "text/text_utils.h"

namespace term_services {

std::optional<std::string> EnvironmentValue(std::string_view name) {
  std::string upper = UpperCaseCopy(name);
  const char* value = std::getenv(upper.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void TimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  hours = local.tm_hour;
  minutes = local.tm_min;
  seconds = local.tm_sec;
  hundredths = static_cast<int>(now.tv_nsec / 10000000);
}

}  // namespace term_services
