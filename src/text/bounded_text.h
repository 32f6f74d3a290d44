// A text of 0 to N bytes in the DOS code page, stored with its length.
// Assigning a longer text keeps its first N bytes: that cut is how every
// field width of the program is enforced. Joined texts keep at most 255.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxJoined = 255;

template <std::size_t N>
class BoundedText {
  static_assert(N >= 1 && N <= 255, "a bounded text holds at most 255 bytes");

 public:
  BoundedText() = default;
  BoundedText(std::string_view s) { Assign(s); }               // NOLINT: implicit on purpose
  BoundedText(const char* s) { Assign(std::string_view(s)); }  // NOLINT
  template <std::size_t M>
  BoundedText(const BoundedText<M>& other) {  // NOLINT
    Assign(other.View());
  }

  BoundedText& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  BoundedText& operator=(const char* s) {
    Assign(std::string_view(s));
    return *this;
  }
  template <std::size_t M>
  BoundedText& operator=(const BoundedText<M>& other) {
    Assign(other.View());
    return *this;
  }

  static constexpr std::size_t Capacity() { return N; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  std::string_view View() const { return {data_.data(), length_}; }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT

  // The byte at a 0-based index; 0 beyond the end, so that tests of a first
  // character never read outside the text.
  unsigned char At(std::size_t i) const {
    return i < length_ ? static_cast<unsigned char>(data_[i]) : 0;
  }
  bool StartsWith(char c) const { return length_ > 0 && data_[0] == c; }
  bool Contains(char c) const { return View().find(c) != std::string_view::npos; }

  void SetAt(std::size_t i, char c) {
    if (i < length_) data_[i] = c;
  }
  void Truncate(std::size_t n) { length_ = std::min(n, length_); }
  void EraseFront(std::size_t n) {
    n = std::min(n, length_);
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(n),
              data_.begin() + static_cast<std::ptrdiff_t>(length_), data_.begin());
    length_ -= n;
  }

  friend bool operator==(const BoundedText& a, std::string_view b) { return a.View() == b; }
  template <std::size_t M>
  friend bool operator==(const BoundedText& a, const BoundedText<M>& b) {
    return a.View() == b.View();
  }
  // Byte by byte by code; a prefix sorts first.
  template <std::size_t M>
  friend bool operator<(const BoundedText& a, const BoundedText<M>& b) {
    return Less(a.View(), b.View());
  }
  friend bool operator<(const BoundedText& a, std::string_view b) { return Less(a.View(), b); }

 private:
  static bool Less(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  }
  void Assign(std::string_view s) {
    // Copy through a temporary so that assigning a text to a part of itself works.
    const std::size_t n = std::min(s.size(), N);
    std::array<char, N> tmp{};
    std::copy_n(s.data(), n, tmp.begin());
    data_ = tmp;
    length_ = n;
  }

  std::array<char, N> data_{};
  std::size_t length_ = 0;
};

// Joining texts: the result keeps at most 255 bytes.
inline BoundedText<kMaxJoined> Join(std::initializer_list<std::string_view> parts) {
  std::string all;
  for (auto p : parts) all.append(p);
  return BoundedText<kMaxJoined>(all);
}
