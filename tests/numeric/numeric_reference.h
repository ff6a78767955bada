// Exact references for the number library's tests, written independently of the library:
// an unbounded unsigned integer (slow and simple), the exact value of a Real6 as a whole
// number of digits, and the Real6 nearest to an exact rational (ties to even, flushed to
// zero below 2^-128). The parts of a Real6 and its bytes in hex are in
// tests/support/real6_exact.h, shared with the fuzz targets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <feldwerk/real6.h>

#include "tests/support/real6_exact.h"

namespace feldwerk::reference {

// Unbounded unsigned integer, little-endian 32-bit words, no leading zero words.
class Big {
 public:
  Big() = default;
  explicit Big(std::uint64_t v) {
    while (v != 0) {
      w_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }
  static Big fromDecimal(const std::string& digits) {
    Big b;
    for (char c : digits) b.mulAdd(10, static_cast<std::uint32_t>(c - '0'));
    return b;
  }
  static Big powerOf(std::uint32_t base, int n) {
    Big b(1);
    for (int i = 0; i < n; ++i) b.mulAdd(base, 0);
    return b;
  }

  bool isZero() const { return w_.empty(); }
  int bitLength() const {
    if (w_.empty()) return 0;
    int top = 31;
    while (((w_.back() >> top) & 1) == 0) --top;
    return static_cast<int>(w_.size() - 1) * 32 + top + 1;
  }
  bool bit(int i) const {
    const std::size_t word = static_cast<std::size_t>(i) / 32;
    return word < w_.size() && ((w_[word] >> (i % 32)) & 1) != 0;
  }
  // The bits from `from` up, as a 64-bit number (the caller knows they fit).
  std::uint64_t bitsFrom(int from) const {
    std::uint64_t v = 0;
    for (int i = 63; i >= 0; --i) v = v << 1 | (from + i >= 0 && bit(from + i) ? 1 : 0);
    return v;
  }
  bool anyBitBelow(int n) const {
    for (int i = 0; i < n; ++i)
      if (bit(i)) return true;
    return false;
  }

  void mulAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (auto& x : w_) {
      const std::uint64_t t = std::uint64_t{x} * factor + carry;
      x = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) w_.push_back(static_cast<std::uint32_t>(carry));
    trim();
  }
  // Divides by d and returns the remainder.
  std::uint32_t divSmall(std::uint32_t d) {
    std::uint64_t rem = 0;
    for (std::size_t i = w_.size(); i-- > 0;) {
      const std::uint64_t cur = rem << 32 | w_[i];
      w_[i] = static_cast<std::uint32_t>(cur / d);
      rem = cur % d;
    }
    trim();
    return static_cast<std::uint32_t>(rem);
  }
  Big shiftedLeft(int n) const {
    Big r;
    if (isZero()) return r;
    r.w_.assign(static_cast<std::size_t>(n / 32), 0);
    std::uint32_t carry = 0;
    const int s = n % 32;
    for (auto x : w_) {
      r.w_.push_back(s == 0 ? x : (x << s) | carry);
      carry = s == 0 ? 0 : x >> (32 - s);
    }
    if (carry != 0) r.w_.push_back(carry);
    r.trim();
    return r;
  }
  friend Big operator*(const Big& a, const Big& b) {
    Big r;
    r.w_.assign(a.w_.size() + b.w_.size() + 1, 0);
    for (std::size_t i = 0; i < a.w_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.w_.size() || carry != 0; ++j) {
        const std::uint64_t t =
            r.w_[i + j] + carry + (j < b.w_.size() ? std::uint64_t{a.w_[i]} * b.w_[j] : 0);
        r.w_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
    }
    r.trim();
    return r;
  }
  friend Big operator+(const Big& a, const Big& b) {
    Big r;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(a.w_.size(), b.w_.size()) || carry != 0; ++i) {
      const std::uint64_t t =
          carry + (i < a.w_.size() ? a.w_[i] : 0) + (i < b.w_.size() ? b.w_[i] : 0);
      r.w_.push_back(static_cast<std::uint32_t>(t));
      carry = t >> 32;
    }
    r.trim();
    return r;
  }
  // a - b for a >= b.
  friend Big operator-(const Big& a, const Big& b) {
    Big r = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < r.w_.size(); ++i) {
      std::int64_t t =
          std::int64_t{r.w_[i]} - borrow - (i < b.w_.size() ? std::int64_t{b.w_[i]} : 0);
      borrow = t < 0;
      if (t < 0) t += std::int64_t{1} << 32;
      r.w_[i] = static_cast<std::uint32_t>(t);
    }
    r.trim();
    return r;
  }
  friend int compare(const Big& a, const Big& b) {
    if (a.w_.size() != b.w_.size()) return a.w_.size() < b.w_.size() ? -1 : 1;
    for (std::size_t i = a.w_.size(); i-- > 0;)
      if (a.w_[i] != b.w_[i]) return a.w_[i] < b.w_[i] ? -1 : 1;
    return 0;
  }
  std::string toDecimal() const {
    if (isZero()) return "0";
    Big t = *this;
    std::string s;
    while (!t.isZero()) s += static_cast<char>('0' + t.divSmall(10));
    std::reverse(s.begin(), s.end());
    return s;
  }

 private:
  void trim() {
    while (!w_.empty() && w_.back() == 0) w_.pop_back();
  }
  std::vector<std::uint32_t> w_;
};

// The Real6 nearest to (-1)^negative * num / den * 2^exp2 (den > 0), ties to even; a
// result below 2^-128 after rounding is zero; nullopt when it reaches 2^127.
inline std::optional<Real6> nearestReal(bool negative, const Big& num, const Big& den, int exp2) {
  if (num.isZero()) return Real6{};
  // With s chosen so, num * 2^s / den lies in [2^63, 2^65).
  int s = 64 - (num.bitLength() - den.bitLength());
  const Big n = s >= 0 ? num.shiftedLeft(s) : num;
  const Big d = s >= 0 ? den : den.shiftedLeft(-s);
  Big rem = n;
  std::uint64_t q = 0;
  bool bit64 = false;
  for (int bit = 64; bit >= 0; --bit) {
    const Big shifted = d.shiftedLeft(bit);
    if (compare(rem, shifted) >= 0) {
      rem = rem - shifted;
      if (bit == 64)
        bit64 = true;
      else
        q |= std::uint64_t{1} << bit;
    }
  }
  bool lostBit = false;
  if (bit64) {
    lostBit = (q & 1) != 0;
    q = q >> 1 | std::uint64_t{1} << 63;
    --s;
  }
  const bool sticky = !rem.isZero() || lostBit;
  // value = q * 2^(exp2 - s) (+ sticky); leading one at 2^(63 + exp2 - s).
  std::uint64_t kept = q >> 24;
  const std::uint64_t rest = q & 0xFFFFFF;
  int exponent = 63 + exp2 - s + 129;
  const bool up = rest > 0x800000 || (rest == 0x800000 && (sticky || (kept & 1)));
  if (up && ++kept == std::uint64_t{1} << 40) {
    kept >>= 1;
    ++exponent;
  }
  if (exponent > 255) return std::nullopt;
  if (exponent < 1) return Real6{};
  return support::makeReal(negative, exponent, kept);
}

inline std::optional<Real6> nearestReal(bool negative, const Big& num, int exp2) {
  return nearestReal(negative, num, Big(1), exp2);
}

// All digits of |r| as one whole number d with |r| = d * 10^exponent10 (exact).
struct ExactDecimal {
  std::string digits;
  int exponent10;
};
inline ExactDecimal exactDecimal(Real6 r) {
  const support::Real6Parts p = support::partsOf(r);
  if (p.exponent == 0) return {"0", 0};
  const int q = p.exponent - 168;
  if (q >= 0) return {Big(p.significand).shiftedLeft(q).toDecimal(), 0};
  // m * 2^q = m * 5^-q / 10^-q
  return {(Big(p.significand) * Big::powerOf(5, -q)).toDecimal(), q};
}

// Random Real6 values: every exponent byte and sign equally likely unless limited.
class RandomReals {
 public:
  explicit RandomReals(std::uint32_t seed) : rng_(seed) {}
  std::uint64_t significand() {
    // Mostly uniform, sometimes the patterns that carry or cancel: all ones, a lone one.
    switch (rng_() % 8) {
      case 0:
        return (std::uint64_t{1} << 40) - 1;
      case 1:
        return std::uint64_t{1} << 39;
      case 2:
        return (std::uint64_t{1} << 39) | (rng_() % 4);
      default:
        return (std::uint64_t{1} << 39) | (rng_64() & ((std::uint64_t{1} << 39) - 1));
    }
  }
  Real6 any(int minExponent = 1, int maxExponent = 255) {
    const int e = minExponent +
                  static_cast<int>(rng_() % static_cast<unsigned>(maxExponent - minExponent + 1));
    return support::makeReal(rng_() & 1, e, significand());
  }
  Real6 positive(int minExponent = 1, int maxExponent = 255) {
    const int e = minExponent +
                  static_cast<int>(rng_() % static_cast<unsigned>(maxExponent - minExponent + 1));
    return support::makeReal(false, e, significand());
  }
  std::uint64_t rng_64() { return std::uint64_t{rng_()} << 32 | rng_(); }
  std::mt19937& engine() { return rng_; }

 private:
  std::mt19937 rng_;
};

}  // namespace feldwerk::reference
