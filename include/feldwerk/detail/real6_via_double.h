// Internal to the number library: the common path of Add and Multiply, which computes in
// hardware doubles and gets the exactly rounded Real6 result, or says that it cannot.
//
// Why a double result rounds right. Every Real6 is a double (40 significant bits, exponents
// far inside the double's range), and so is every half-way point between two neighbouring
// Real6 values. Rounding to a double is monotone and leaves doubles unchanged, so the
// double sum or product lies on the same side of every such half-way point as the exact
// one. Rounding the double to 40 bits therefore gives the exact result rounded, unless the
// double is a half-way point itself: then the exact result may lie on it or to either
// side, and the integer path decides. That case is told by the 13 bits below the kept 40
// being exactly half, and as no other case is a tie, rounding half up is then the same as
// rounding to nearest with ties to even. The argument holds in every rounding mode and
// with excess precision, so the result never depends on the floating-point environment.
//
// Scaled doubles. The operands are made doubles with a power of two folded in, chosen so
// that a result whose Real6 exponent byte is e has the double exponent field 1024 + e.
// The byte and the sign then come from the top 12 bits of the double through one table
// (kPackedTop), which also marks every exponent outside 1..254, zero included: those go to
// the integer path, which decides overflow and underflow as it always has. (Byte 255 goes
// there too, because Multiply's rule on the exponent bytes makes some of those products
// overflows; results that large are rare.)
//
// Reading an operand. A Real6 in memory is its exponent byte, four fraction bytes and a
// byte with the sign and the top 7 fraction bits, which is a double's layout less the
// exponent field. The four fraction bytes are read as one 32-bit word and moved to the
// top of a double's fraction field; one table look-up by the sixth byte (kSignedTop)
// supplies the sign, the top fraction bits and an exponent field that makes the double
// the signed 40-bit significand, exactly. That is three loads, one look-up, one shift and
// one OR per operand: the operands are read where they are kept, which is why Add and
// Multiply take them by reference.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/real6_type.h>

// SSE2 on x86-64 only, which always has it: the choice is then the same in every file built
// for a target, whatever flags each is built with, and each inline function has one body.
#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace feldwerk::real6_detail {

// The tables are defined once, in the number library (numeric/tables.cpp, written by
// numeric/make_tables.py): built here, every file that includes <feldwerk/real6.h> would
// build them again, which about doubled its compile time.

// By the sixth byte b: the sign from bit 7, the top 7 fraction bits from bits 0-6 and the
// exponent field of 2^39, the weight of the implicit leading one: with the 32 fraction bits
// below them, the bits of the double +-(2^39 + fraction).
extern const std::uint64_t kSignedTop[256];

// The value of a Real6 with exponent byte e is its signed significand times 2^(e - 168).
// Scaled by 2^130, a sum's exponent field is 1024 + its exponent byte.
inline constexpr int kResultScale = 130;
// By exponent byte: the scale of an operand of a sum, 2^(e - 168 + 130); zero for byte 0,
// which makes a zero operand zero whatever its other bytes hold.
extern const double kSumScale[256];
// By exponent byte: 2^(e - 168), which makes a significand the value itself, for the second
// factor of a product (the first one carries the scale); zero for byte 0, as above.
extern const double kValueScale[256];

// By the top 12 bits of a scaled double (sign, exponent field): the exponent byte and the
// sign bit of the Real6 word (real6_bits.h), or the bit kNotPacked where the exponent field
// is not 1024 + 1..254.
inline constexpr std::uint64_t kNotPacked = std::uint64_t{1} << 63;
extern const std::uint64_t kPackedTop[4096];

// The signed 40-bit significand of a Real6, as a double: the bits of kSignedTop by the
// sixth byte, ORed with the four fraction bytes moved up by 13 places.
inline double signedSignificandInIntegers(const Real6& r) {
  const std::uint8_t* bytes = r.bytes().data();
  std::uint32_t low;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&low, bytes + 1, 4);
  } else {
    low = std::uint32_t{bytes[1]} | std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]} << 16 |
          std::uint32_t{bytes[4]} << 24;
  }
  return doubleOfBits(kSignedTop[bytes[5]] | std::uint64_t{low} << 13);
}
#if defined(__x86_64__) || defined(_M_X64)
// The same in a vector register, where the double is used: built in integer registers, it
// costs a move across and holds integer registers that the loads and the packing need, and
// a Multiply takes a fifth longer.
inline double signedSignificand(const Real6& r) {
  const std::uint8_t* bytes = r.bytes().data();
  std::int32_t low;
  std::memcpy(&low, bytes + 1, 4);
  const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kSignedTop[bytes[5]]));
  const __m128i bits = _mm_or_si128(_mm_slli_epi64(_mm_cvtsi32_si128(low), 13), top);
  return _mm_cvtsd_f64(_mm_castsi128_pd(bits));
}
#else
inline double signedSignificand(const Real6& r) {
  return signedSignificandInIntegers(r);
}
#endif
// A Real6 as a double scaled by 2^130 (see above); zero for every zero.
inline double scaledDouble(const Real6& r) {
  return signedSignificand(r) * kSumScale[r.bytes()[0]];
}

// The Real6 word (real6_bits.h) of a scaled double rounded to nearest, ties to even, or a
// word with the bit kNotPacked set where the integer path must decide: the double is a half-way
// point, or its exponent byte would lie outside 1..254.
inline std::uint64_t packScaledDouble(double scaled) {
  // Half up: the 13 bits below the kept 40 carry into them from half on.
  const std::uint64_t rounded = bitsOfDouble(scaled) + 0x1000;
  if ((rounded & 0x1FFF) == 0) [[unlikely]]  // they were exactly half
    return kNotPacked;
  // A carry out of the fraction went into the exponent field, as it should.
  return ((rounded >> 5) & kFractionMask << 8) | kPackedTop[rounded >> 52];
}

}  // namespace feldwerk::real6_detail
