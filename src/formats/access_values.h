// The six access values as the access dialogue asks them, in the order of
// the record, with the rule by which each answer is stored; and the
// conference list as the ruler shows it and an entry of marks builds it.
// The dialogue, the configuration command and the file check share these.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "state/program_state.h"
#include "state/record_field.h"
#include "text/bounded_text.h"

// The default of every access value, and what a blank one reads back as.
inline constexpr std::string_view kAccessDefault = "~";

// How the dialogue stores a non-empty answer.
enum class AccessForm {
  AsTyped,         // the answer exactly as typed, cut to the width
  ConferenceList,  // the conferences marked under the ruler
  Number,          // the answer's digits as a number, "0" before one below 10
};

struct AccessValue {
  std::string_view name;  // as a message names it
  std::string_view lead;  // the prompt before the current value, or the question
  RecordField<AccessAdjustment> field;
  AccessForm form;
};

inline constexpr std::array<AccessValue, 6> kAccessValues = {{
    {"security level", "   Security level [ Enter = ", FieldOf<&AccessAdjustment::SecurityLevel>(),
     AccessForm::AsTyped},
    {"daily time limit", "   Daily time limit [ Enter = ",
     FieldOf<&AccessAdjustment::DailyTimeLimit>(), AccessForm::AsTyped},
    {"daily download byte limit", "   Daily d/l byte limit [ Enter = ",
     FieldOf<&AccessAdjustment::DailyByteLimit>(), AccessForm::AsTyped},
    {"conference list", "   Additional conferences?", FieldOf<&AccessAdjustment::ConferenceList>(),
     AccessForm::ConferenceList},
    {"days until registration expires", "   Days 'til registration expires [ Enter = ",
     FieldOf<&AccessAdjustment::DaysUntilExpiry>(), AccessForm::Number},
    {"expired security level", "   Expired security level [ Enter = ",
     FieldOf<&AccessAdjustment::ExpiredSecurityLevel>(), AccessForm::Number},
}};

// The conference numbers that the ruler marks for a list, in the list's
// order: its two-character pieces up to the first that names none (an
// empty piece, "~", or one that does not sort below "40").
struct MarkedConferences {
  std::vector<int> numbers;
  std::size_t piecesMarked = 0;
  std::size_t pieces = 0;  // all pieces of the list
};
// Conferences 01 to 39: one column each on the conference ruler.
inline constexpr int kConferenceCount = 39;

MarkedConferences MarkConferences(std::string_view list);

// The list that an entry of marks under the ruler gives: the two-digit
// number of every position that holds an "X", in order.
std::string ConferenceListFromEntry(std::string_view entry);
