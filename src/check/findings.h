// Where the checks of one file put what they find.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check_rules.h"

struct FindingList {
  std::vector<Finding> items;

  void Add(Rule rule, std::size_t line, std::size_t readerLine, std::vector<std::string> values) {
    items.push_back({rule, line, readerLine, std::move(values)});
  }
};

// True when every byte is a decimal digit and there is at least one.
bool AllDigits(std::string_view text);
// "1 line", "2 lines".
std::string Counted(std::size_t n, const char* what);
