// Shared by the fuzz targets: the check that turns a broken property into a finding, and a
// reader that takes the parameters of a run from the front of the fuzz input.
//
// A failed check prints what broke and aborts, which libFuzzer reports as a crash and
// saves as a reproducer. The reader never fails: past the end of the input it yields
// zeros, so every input, however short, is a complete run.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace feldwerk::fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* condition, const char* format,
                              ...) {
  std::fprintf(stderr, "\n%s:%d: check failed: %s\n  ", file, line, condition);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

// FUZZ_CHECK(condition, printf-style message): a property of the code under test.
#define FUZZ_CHECK(condition, ...) \
  ((condition) ? (void)0 : ::feldwerk::fuzz::fail(__FILE__, __LINE__, #condition, __VA_ARGS__))

// s with every byte outside 32..126 and the backslash written as \xNN, for messages.
inline std::string printable(std::string_view s) {
  std::string out;
  char hex[8];
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// Takes parameters off the front of the input; what is left is the payload (keys, text).
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t u16() {
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | u8() << 8);
  }
  std::uint32_t u32() {
    const std::uint32_t lo = u16();
    return lo | static_cast<std::uint32_t>(u16()) << 16;
  }
  bool flag() { return (u8() & 1) != 0; }
  // n bytes as they stand (fewer at the end of the input).
  std::string_view bytes(std::size_t n) {
    const std::size_t take = n < size_ - at_ ? n : size_ - at_;
    std::string_view s(reinterpret_cast<const char*>(data_ + at_), take);
    at_ += take;
    return s;
  }
  std::string_view rest() { return bytes(size_ - at_); }
  bool empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace feldwerk::fuzz
