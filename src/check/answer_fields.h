// The thirteen fields of a "$" line as the reader splits them, and what is
// wrong with them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "check/access_check.h"
#include "check/findings.h"

// The places of a "$" line by number.
enum CheckPlaceIndex : std::size_t {
  kMinLength = 0,
  kMaxLength = 1,
  kEditType = 2,
  kKeywordOrNumber = 3,
  kAdjustFlag = 4,
  kFirstAccessValue = 5,
  kBranchFlag = 11,
  kBranchFile = 12,
  kCheckPlaces = 13,
};

// The values as the split gives them: cut to their widths, empty ones at
// their defaults. Views into the line (or the defaults): they hold while
// the line does.
using CheckValues = std::array<std::string_view, kCheckPlaces>;

// `text` is the line behind its "$".
CheckValues CheckAnswerFields(std::string_view text, ValuePlace place, FindingList& findings);
