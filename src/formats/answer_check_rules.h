// What the answer-check dialogue takes and writes: the edit types it
// accepts, the two values of a yes/no flag, and the types for which it
// asks what a passed check does. The dialogue and the file check share
// these.
#pragma once

#include <array>
#include <string_view>

// The edit types that the dialogue takes as typed; any other reply is
// taken as no checking.
inline constexpr std::array<std::string_view, 6> kEditTypes = {"N", "B", "C", "D", "W", "L"};
inline constexpr std::string_view kNoCheck = "N";
inline constexpr std::string_view kBlankCheck = "B";
inline constexpr std::string_view kPhoneCheck = "D";
inline constexpr std::string_view kWordCheck = "W";
inline constexpr std::string_view kNumberCheck = "C";
inline constexpr std::string_view kListCheck = "L";  // accepted, but no menu line offers it

// A flag holds one of these; the dialogue compares them exactly.
inline constexpr std::string_view kFlagYes = "Y";
inline constexpr std::string_view kFlagNo = "N";

// "NONE" stands for no keyword, no number and no branch file.
inline constexpr std::string_view kNoValue = "NONE";
// A branch file is the name typed, followed by this.

inline bool IsEditType(std::string_view type) {
  for (std::string_view known : kEditTypes) {
    if (type == known) return true;
  }
  return false;
}

// The keyword or number, the branch and the access adjustment are asked
// only for a word check and a number comparison.
inline bool AsksWhatAPassedCheckDoes(std::string_view editType) {
  return editType == kWordCheck || editType == kNumberCheck;
}
