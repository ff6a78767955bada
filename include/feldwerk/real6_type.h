// Real6: the 6-byte real of every real value, range and calculation of the system, as a
// value type, and the result type of its operations (declared in real6.h).
//
// Layout, first byte first:
//   byte 0     biased exponent e (bias 129); e = 0 is the value zero
//   bytes 1-4  fraction bits 7..0, 15..8, 23..16, 31..24
//   byte 5     bit 7 the sign (1 = negative), bits 6..0 fraction bits 38..32
// For e = 1..255 the value is (-1)^sign * (1 + f / 2^39) * 2^(e - 129): 40 significant
// bits, 11 to 12 decimal digits, magnitudes from 2^-128 (about 2.9E-39) to
// (2 - 2^-39) * 2^126 (about 1.7E38). Every operation that yields zero yields all six
// bytes zero; no operation yields a negative zero.
#pragma once

#include <array>
#include <cstdint>

namespace feldwerk {

class Real6 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real6() = default;  // zero
  static constexpr Real6 FromBytes(Bytes b) {
    Real6 r;
    r.bytes_ = b;
    return r;
  }
  constexpr const Bytes& bytes() const { return bytes_; }

  constexpr bool isZero() const { return bytes_[0] == 0; }
  constexpr bool isNegative() const { return bytes_[0] != 0 && (bytes_[5] & 0x80) != 0; }

  // The same six bytes. Compare (below) compares values, for which all zeros are equal.
  friend constexpr bool operator==(const Real6& a, const Real6& b) { return a.bytes_ == b.bytes_; }

 private:
  Bytes bytes_{};
};

enum class RealError : std::uint8_t { None, Overflow, InvalidArgument };

// The outcome of an operation that can fail: a value, or a report instead of one. Eight
// bytes (aligned as one 64-bit word, which lets it travel in a register).
struct [[nodiscard]] alignas(8) RealResult {
  Real6 value;  // zero when error is not None
  RealError error = RealError::None;
  constexpr bool ok() const { return error == RealError::None; }
  constexpr explicit operator bool() const { return ok(); }
};

enum class Ordering : std::int8_t { Less = -1, Equal = 0, Greater = 1 };

}  // namespace feldwerk
