// The door's configuration record and its 17-line file.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/program_state.h"

// One text field of a record, whatever its width: the file reader, the
// writer and the dialogue handle every field through it.
class ConfigField {
 public:
  template <std::size_t N>
  ConfigField(BoundedText<N>& text)  // NOLINT: implicit on purpose
      : text_(&text), width_(N), view_(&ViewOf<N>), assign_(&AssignTo<N>) {}

  std::size_t Width() const { return width_; }
  std::string_view View() const { return view_(text_); }
  // Keeps the first Width() bytes.
  void Assign(std::string_view value) const { assign_(text_, value); }

 private:
  template <std::size_t N>
  static std::string_view ViewOf(void* text) {
    return static_cast<BoundedText<N>*>(text)->View();
  }
  template <std::size_t N>
  static void AssignTo(void* text, std::string_view value) {
    *static_cast<BoundedText<N>*>(text) = value;
  }

  void* text_;
  std::size_t width_;
  std::string_view (*view_)(void*);
  void (*assign_)(void*, std::string_view);
};

void SetConfigDefaults(Context& ctx);
void ReadConfig(Context& ctx);
void WriteConfig(Context& ctx);
