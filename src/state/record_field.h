// A text field of a record seen alike whatever its width: how the tables
// of the file formats and the dialogues read and write their fields.
// Assigning cuts the value to the field's width, as every BoundedText
// assignment does.
#pragma once

#include <cstddef>
#include <string_view>

template <class Record>
struct RecordField {
  std::size_t width;
  std::string_view (*get)(const Record& r);
  void (*set)(Record& r, std::string_view value);
};

namespace record_field_detail {
template <class T>
struct Member;
template <class C, class M>
struct Member<M C::*> {
  using Record = C;
  using Type = M;
};
}  // namespace record_field_detail

// The field `Text` of a record, e.g. FieldOf<&DoorConfig::BbsName>().
template <auto Text>
constexpr auto FieldOf() {
  using M = record_field_detail::Member<decltype(Text)>;
  using R = typename M::Record;
  return RecordField<R>{M::Type::Capacity(),
                        [](const R& r) -> std::string_view { return (r.*Text).View(); },
                        [](R& r, std::string_view value) { r.*Text = value; }};
}

// The field `Text` of the record `Group` inside a record, e.g.
// FieldOf<&ProgramState::Check, &AnswerCheck::MinLength>().
template <auto Group, auto Text>
constexpr auto FieldOf() {
  using G = record_field_detail::Member<decltype(Group)>;
  using M = record_field_detail::Member<decltype(Text)>;
  using R = typename G::Record;
  return RecordField<R>{M::Type::Capacity(),
                        [](const R& r) -> std::string_view { return ((r.*Group).*Text).View(); },
                        [](R& r, std::string_view value) { (r.*Group).*Text = value; }};
}
