// Exact comparison of a decimal number with a binary one, in a fixed-size big integer.
//
// d * 10^e against y * 2^g becomes a comparison of two integers once the powers are moved
// to the side where they are non-negative: d * 5^e * 2^(e - g) against y, with the
// negative powers of five and two multiplied into the other side instead. With at most 140
// digits (d < 2^466) and values within a factor of two of each other, neither side exceeds
// about 2^470 bits, far inside the 640-bit integer used here. It lives on the stack.
#include "numeric/decimal_compare.h"

#include <algorithm>
#include <cstdint>

namespace feldwerk::real6_detail {

namespace {

class SmallBigInt {
 public:
  static constexpr int kWords = 20;  // 640 bits

  explicit SmallBigInt(std::uint64_t value) {
    word_[0] = static_cast<std::uint32_t>(value);
    word_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = word_[1] != 0 ? 2 : word_[0] != 0 ? 1 : 0;
  }

  // this = this * factor + addend
  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t t = std::uint64_t{word_[i]} * factor + carry;
      word_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0 && size_ < kWords) word_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiplyByPowerOfFive(int n) {
    constexpr std::uint32_t kFiveTo13 = 1220703125;
    for (; n >= 13; n -= 13) multiplyAdd(kFiveTo13, 0);
    std::uint32_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    multiplyAdd(rest, 0);
  }

  void shiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int words = bits / 32, offset = bits % 32;
    const int newSize = std::min(kWords, size_ + words + 1);
    // From the top down, so that every word is read before it is overwritten.
    for (int i = newSize - 1; i >= words; --i) {
      const int from = i - words;
      const std::uint32_t high = from < size_ ? word_[from] : 0;
      const std::uint32_t low = from >= 1 ? word_[from - 1] : 0;
      word_[i] = offset == 0 ? high : high << offset | low >> (32 - offset);
    }
    for (int i = 0; i < words && i < kWords; ++i) word_[i] = 0;
    size_ = newSize;
    while (size_ > 0 && word_[size_ - 1] == 0) --size_;
  }

  friend int compare(const SmallBigInt& a, const SmallBigInt& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.word_[i] != b.word_[i]) return a.word_[i] < b.word_[i] ? -1 : 1;
    return 0;
  }

 private:
  std::uint32_t word_[kWords] = {};
  int size_ = 0;
};

}  // namespace

int compareDecimalWithBinary(const DecimalDigits& decimal, std::uint64_t odd, int binaryExponent) {
  SmallBigInt left(0);
  int i = 0;
  for (; i + 9 <= decimal.count; i += 9) {
    std::uint32_t chunk = 0;
    for (int j = 0; j < 9; ++j)
      chunk = chunk * 10 + static_cast<std::uint32_t>(decimal.digits[i + j] - '0');
    left.multiplyAdd(1000000000, chunk);
  }
  for (; i < decimal.count; ++i)
    left.multiplyAdd(10, static_cast<std::uint32_t>(decimal.digits[i] - '0'));

  SmallBigInt right(odd);
  if (decimal.exponent >= 0)
    left.multiplyByPowerOfFive(decimal.exponent);
  else
    right.multiplyByPowerOfFive(-decimal.exponent);
  const int twos = decimal.exponent - binaryExponent;
  if (twos >= 0)
    left.shiftLeft(twos);
  else
    right.shiftLeft(-twos);

  const int order = compare(left, right);
  return order == 0 && decimal.more ? 1 : order;
}

}  // namespace feldwerk::real6_detail
