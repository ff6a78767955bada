// Real6: the 6-byte real of every real value, range and calculation of the system.
//
// Layout, first byte first:
//   byte 0     biased exponent e (bias 129); e = 0 is the value zero
//   bytes 1-4  fraction bits 7..0, 15..8, 23..16, 31..24
//   byte 5     bit 7 the sign (1 = negative), bits 6..0 fraction bits 38..32
// For e = 1..255 the value is (-1)^sign * (1 + f / 2^39) * 2^(e - 129): 40 significant
// bits, 11 to 12 decimal digits, magnitudes from 2^-128 (about 2.9E-39) to
// (2 - 2^-39) * 2^126 (about 1.7E38). Every operation that yields zero yields all six
// bytes zero; no operation yields a negative zero.
//
// The operations are pure functions: no I/O, no state, no exceptions, no heap. One that
// can fail returns a RealResult, which the caller must look at.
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

// Rounding. Add, Multiply, Ln and Exp round to nearest, ties to even, at the last of the
// 40 bits. Add and Multiply round the exact result, so they are within half a step of
// its last bit; Ln and Exp are the correctly rounded value except where the true value
// lies extremely close to a half-way point (see ln.cpp and exp.cpp for the bounds). A
// result that rounds below the smallest Real6 is zero; there is no value in between.
// Zero: any value whose exponent byte is 0 is zero, whatever its other bytes hold; every
// zero an operation delivers is all six bytes zero.

// x + y. If either operand is zero the result is the other one, unchanged. Overflow when
// the magnitude of the rounded sum reaches 2^127. Commutative, not associative.
RealResult Add(Real6 x, Real6 y);

// x * y. Overflow when e1 + e2 - 128 >= 256 for the exponent bytes e1 and e2, decided
// before normalising (so 1.0 times a value with exponent byte 255, from about 8.5E37,
// overflows although the product would fit); zero when e1 + e2 - 128 <= 0, when an operand
// is zero, or when the product rounds below the smallest Real6. -1 * 0 is the all-zero
// value.
RealResult Multiply(Real6 x, Real6 y);

// Exact comparison of x against y: negative values below zero below positive ones.
Ordering Compare(Real6 x, Real6 y);
inline bool Less(Real6 x, Real6 y) {
  return Compare(x, y) == Ordering::Less;
}
inline bool Greater(Real6 x, Real6 y) {
  return Compare(x, y) == Ordering::Greater;
}

// Exact for every 32-bit value; 0 gives the all-zero value.
Real6 ToReal6(std::int32_t value);

// Natural logarithm of x > 0 (Ln(10) is within 2^-39, about 1.8E-12, of ln 10); Ln(1) is
// zero.
// InvalidArgument for zero and for negative x.
RealResult Ln(Real6 x);

// e^x; Exp(0) is exactly 1.0, and so is Exp of any |x| <= 2^-41. Overflow when e^|x|
// reaches 2^127, that is for |x| >= 127 ln 2 (about 88.0297), for negative x as well:
// Exp(-88.5) overflows although e^-88.5 would be a value.
RealResult Exp(Real6 x);

// Named values of the type.
inline constexpr Real6 kRealZero{};
inline constexpr Real6 kRealOne = Real6::FromBytes({0x81, 0, 0, 0, 0, 0x00});
inline constexpr Real6 kRealMinusOne = Real6::FromBytes({0x81, 0, 0, 0, 0, 0x80});
inline constexpr Real6 kRealTen = Real6::FromBytes({0x84, 0, 0, 0, 0, 0x20});
inline constexpr Real6 kRealLargest = Real6::FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
inline constexpr Real6 kRealSmallest = Real6::FromBytes({0x01, 0, 0, 0, 0, 0});

}  // namespace feldwerk
