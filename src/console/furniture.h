// The furniture every dialogue shares: the answer arrow, the rulers that
// show how long an answer may be, and the length of a report's pause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where the operator types an answer.
inline constexpr const char* kArrow = "------> ";
// The ruler above an answer of up to `width` characters: indented, one
// dash a character, in brackets.
inline std::string Ruler(std::size_t width) { return "       [" + std::string(width, '-') + "]"; }
// Above a file name or path of up to 40 characters.
inline const std::string kNameRuler = Ruler(40);
// Above a text of up to 65 characters.
inline const std::string kTextRuler = Ruler(65);
// A report stays on the screen this long before the menu returns.
inline constexpr std::int32_t kReportPauseMs = 5000;
