// The six access values, in scripts and in configurations alike: each is
// "~", or what the access dialogue stores for it.
#pragma once

#include <string_view>

#include "check/findings.h"
#include "formats/access_values.h"

// Where a value stands, for the findings.
struct ValuePlace {
  std::size_t line = 0;
  std::size_t readerLine = 0;
};

enum class AccessSource { Script, Config };

void CheckAccessValue(const AccessValue& value, std::string_view text, AccessSource source,
                      ValuePlace place, FindingList& findings);

// The list that the access dialogue would write for the conferences that
// the ruler marks for `list`.
std::string ConferenceListAsWritten(std::string_view list);
