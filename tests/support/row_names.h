// A table of cases as parameterized tests: each row is a test of its own,
// named by the row, and runs alone under --gtest_filter.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

// A test name made of a row's text: a test name holds letters, digits and
// underscores only, so each run of other characters becomes one
// underscore; an empty text is "empty".
inline std::string RowName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

// A test name that spells a text character by character, for rows that
// are their text: letters and digits stand as they are, each other
// character as its name (" ;A" is "blank_semicolon_A").
inline std::string SpeltName(std::string_view text) {
  std::string spelt;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const char* word = c == ' '    ? "blank"
                       : c == '\t' ? "tab"
                       : c == ';'  ? "semicolon"
                       : c == ','  ? "comma"
                       : c == '.'  ? "dot"
                       : c == '-'  ? "minus"
                       : c == '~'  ? "tilde"
                       : c == ':'  ? "colon"
                       : c == '\\' ? "backslash"
                                   : nullptr;
    char code[8];
    if (word == nullptr && std::isalnum(byte) == 0) {
      (void)std::snprintf(code, sizeof code, "x%02X", byte);
      word = code;
    }
    spelt += word == nullptr ? std::string(1, c) : "_" + std::string(word) + "_";
  }
  return RowName(spelt);
}

// A test name for a reply typed at a prompt: "ENTER" for an empty reply,
// else the reply spelt.
inline std::string ReplyName(std::string_view reply) {
  return reply.empty() ? "ENTER" : SpeltName(reply);
}

// The name generator for a table whose rows have a `name`.
struct ByRowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return RowName(info.param.name);
  }
};

// The name generator for a table whose rows are named by a text field,
// spelt: SpeltBy<&Row::text>().
template <auto Field>
struct SpeltBy {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return SpeltName(info.param.*Field);
  }
};

// The same for a reply field: ReplyBy<&Row::reply>().
template <auto Field>
struct ReplyBy {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return ReplyName(info.param.*Field);
  }
};

// The fixture of a table's rows, on a fixture of the test's own where it
// has one: `row` is the row the test runs.
template <class Row, class Fixture = ::testing::Test>
class RowTest : public Fixture, public ::testing::WithParamInterface<Row> {
 protected:
  const Row& row = ::testing::WithParamInterface<Row>::GetParam();
};
