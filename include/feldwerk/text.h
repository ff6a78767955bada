// Text: the system's string of at most 255 characters of an 8-bit character set
// (code page 437 on the screen), with an explicit length.
//
// A small value type of 256 bytes: no heap, cheap to copy, usable in constexpr code.
// Building a Text from a longer string keeps its first 255 characters; push_back on a
// full text changes nothing and says so. Characters are stored as unsigned bytes, so a
// text may hold any of the 256 codes, 0 included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace feldwerk {

class Text {
 public:
  static constexpr std::size_t kCapacity = 255;

  constexpr Text() = default;
  // Implicit on purpose: a literal or a view is a text wherever a text is expected.
  constexpr Text(std::string_view s) { append(s); }
  constexpr Text(const char* s) : Text(std::string_view(s)) {}

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr bool full() const { return length_ == kCapacity; }
  constexpr const char* data() const { return chars_; }
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  // The character at i as its code 0 to 255.
  constexpr std::uint8_t code(std::size_t i) const { return static_cast<std::uint8_t>(chars_[i]); }
  constexpr char back() const { return chars_[length_ - 1]; }

  // The length as a std::size_t matches string_view's (pointer, length) constructor exactly,
  // which spares every including file GCC's check of the iterator-pair constructor's
  // constraints: a tenth of the compile time of a file that includes <feldwerk/fieldio.h>.
  constexpr std::string_view view() const { return {chars_, std::size_t{length_}}; }
  constexpr operator std::string_view() const { return view(); }

  constexpr void clear() { length_ = 0; }
  // Appends c; returns false (and changes nothing) when the text is full.
  constexpr bool push_back(char c) {
    if (full()) return false;
    chars_[length_++] = c;
    return true;
  }
  // Removes the last character; an empty text stays empty.
  constexpr void pop_back() {
    if (length_ > 0) --length_;
  }
  // Appends as much of s as fits; returns false when something had to be left out.
  constexpr bool append(std::string_view s) {
    const std::size_t room = kCapacity - length_;
    const std::size_t n = s.size() < room ? s.size() : room;
    for (std::size_t i = 0; i < n; ++i) chars_[length_ + i] = s[i];
    length_ = static_cast<std::uint8_t>(length_ + n);
    return n == s.size();
  }
  // Keeps the first n characters (all of them when n is not smaller than the length).
  constexpr void truncate(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }

  friend constexpr bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend constexpr bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  friend constexpr bool operator==(const Text& a, const char* b) {
    return a.view() == std::string_view(b);
  }

 private:
  std::uint8_t length_ = 0;
  char chars_[kCapacity] = {};
};

}  // namespace feldwerk
