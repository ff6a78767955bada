// Real6: the 6-byte real of every real value, range and calculation of the system, and its
// operations. The type and its layout are in real6_type.h.
//
// The operations are pure functions: no I/O, no state, no exceptions, no heap. One that
// can fail returns a RealResult, which the caller must look at. Add and Multiply are
// defined inline (real6_add.h, real6_multiply.h), and take their operands by reference, and
// Ln reads its argument inline, so that a caller's operands go to the arithmetic straight
// from where they are kept; the functions behave exactly as if they were out of line.
#pragma once

#include <cstdint>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/real6_type.h>

namespace feldwerk {

// Rounding. Add, Multiply, Ln and Exp round to nearest, ties to even, at the last of the
// 40 bits. Add and Multiply round the exact result, so they are within half a step of
// its last bit; Ln and Exp are the correctly rounded value except where the true value
// lies extremely close to a half-way point (the bounds are in the sources, numeric/ln.cpp
// and exp.cpp). A result that rounds below the smallest Real6 is zero; there is no value
// in between.
// Zero: any value whose exponent byte is 0 is zero, whatever its other bytes hold; every
// zero an operation delivers is all six bytes zero.

// x + y. If either operand is zero the result is the other one, unchanged. Overflow when
// the magnitude of the rounded sum reaches 2^127. Commutative, not associative.
inline RealResult Add(const Real6& x, const Real6& y);

// x * y. Overflow when e1 + e2 - 128 >= 256 for the exponent bytes e1 and e2, decided
// before normalising (so 1.0 times a value with exponent byte 255, from about 8.5E37,
// overflows although the product would fit); zero when e1 + e2 - 128 <= 0, when an operand
// is zero, or when the product rounds below the smallest Real6. -1 * 0 is the all-zero
// value.
inline RealResult Multiply(const Real6& x, const Real6& y);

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
namespace real6_detail {
std::uint64_t lnResultWord(std::uint64_t w);  // in the library: from and to words (real6_bits.h)
}
inline RealResult Ln(Real6 x) {
  return real6_detail::resultOfWord(real6_detail::lnResultWord(real6_detail::toWord(x)));
}

// e^x; Exp(0) is exactly 1.0, and so is Exp of any |x| <= 2^-41. Overflow when e^|x|
// reaches 2^127, that is for |x| >= 127 ln 2 (about 88.0297), for negative x as well:
// Exp(-88.5) overflows although e^-88.5 would be a value.
RealResult Exp(Real6 x);

// The exact double of x (every Real6 is a double); zero gives +0.0.
double ToDouble(Real6 x);
// The Real6 nearest to x, ties to even, by the rounding above: a magnitude that rounds to
// 2^127 or more is an Overflow, one that rounds below the smallest Real6 (about 2.9E-39) is
// zero, and -0.0 is the all-zero value. NaN and the infinities are an InvalidArgument.
RealResult FromDouble(double x);

// Named values of the type.
inline constexpr Real6 kRealZero{};
inline constexpr Real6 kRealOne = Real6::FromBytes({0x81, 0, 0, 0, 0, 0x00});
inline constexpr Real6 kRealMinusOne = Real6::FromBytes({0x81, 0, 0, 0, 0, 0x80});
inline constexpr Real6 kRealTen = Real6::FromBytes({0x84, 0, 0, 0, 0, 0x20});
inline constexpr Real6 kRealLargest = Real6::FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
inline constexpr Real6 kRealSmallest = Real6::FromBytes({0x01, 0, 0, 0, 0, 0});

}  // namespace feldwerk

#include <feldwerk/detail/real6_add.h>
#include <feldwerk/detail/real6_multiply.h>
