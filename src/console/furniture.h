// The furniture every dialogue shares: the answer arrow, the rulers that
// show how long an answer may be, and the length of a report's pause.
#pragma once

#include <cstdint>

// Where the operator types an answer.
inline constexpr const char* kArrow = "------> ";
// Above a file name or path of up to 40 characters.
inline constexpr const char* kNameRuler = "       [----------------------------------------]";
// Above a text of up to 65 characters.
inline constexpr const char* kTextRuler =
    "       [-----------------------------------------------------------------]";
// A report stays on the screen this long before the menu returns.
inline constexpr std::int32_t kReportPauseMs = 5000;
