// Whole numbers and their texts: IntToText with widths and capacities, TextToInt with the
// error position of every failure, and the round trip between them.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <random>
#include <string>

#include <feldwerk/convert.h>

namespace feldwerk {
namespace {

struct IntToTextCase {
  std::int32_t value;
  std::int16_t minWidth;
  std::uint8_t capacity;
  std::string text;
};

TEST(IntToText, DigitsPaddingAndCut) {
  const IntToTextCase cases[] = {
      {27, 0, 6, "27"},
      {-32768, 0, 6, "-32768"},
      {42, 6, 255, "    42"},
      {-42, 6, 255, "   -42"},
      {0, 0, 6, "0"},
      {INT32_MIN, 0, 11, "-2147483648"},
      {INT32_MAX, 0, 11, "2147483647"},
      {65535, 0, 5, "65535"},
      {123456, 3, 255, "123456"},  // longer than the minimum width: whole
      {5, -4, 255, "5"},           // a width below zero adds nothing
      {123456, 0, 3, "123"},       // cut to the capacity
      {7, 10, 4, "    "},          // padding counts against the capacity
      {-7, 300, 255, std::string(255, ' ')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(IntToText(c.value, c.minWidth, c.capacity).view()), c.text)
        << c.value << " width " << c.minWidth << " capacity " << int{c.capacity};
  }
}

struct TextToIntCase {
  const char* text;
  std::int32_t value;
  std::uint16_t errorPos;
};

TEST(TextToInt, ValuesAndErrorPositions) {
  const TextToIntCase cases[] = {
      {"123", 123, 0},
      {"+05", 5, 0},
      {"-0", 0, 0},
      {"007", 7, 0},
      {"", 0, 1},
      {"  ", 0, 3},
      {"-", 0, 2},
      {"--5", 0, 2},
      {"5-", 0, 2},
      {"12.5", 0, 3},
      {"1E3", 0, 2},
      {"E", 0, 1},
      {"2147483647", 2147483647, 0},
      {"-2147483647", -2147483647, 0},
      {"-2147483648", 0, 11},
      {"99999999999", 0, 10},
      // Beyond the table: blanks and signs where they do not belong, long zeros.
      {"   42", 42, 0},
      {"12 ", 0, 3},
      {"- 5", 0, 2},
      {"+", 0, 2},
      {"  -", 0, 4},
      {"\t5", 0, 1},
      {"0000000000000000000002147483647", 2147483647, 0},
      {"2147483648", 0, 10},
      {"21474836470", 0, 11},
      {"4294967296", 0, 10},
      // nine or ten characters of digits but one just below '0' or just above '9' in
      // the last places
      {"123456789:", 0, 10},
      {"-12345678/9", 0, 10},
      {"+12345678:", 0, 10},
      {"12345678:9", 0, 9},
      {"+1234567890", 1234567890, 0},
      {"-999999999", -999999999, 0},
  };
  for (const auto& c : cases) {
    const IntParse r = TextToInt(c.text);
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(r.errorPos, c.errorPos) << '"' << c.text << '"';
  }
}

TEST(TextToInt, TextsOfTheFullLength) {
  EXPECT_EQ(TextToInt(std::string(254, '0') + "7").value, 7);
  EXPECT_EQ(TextToInt(std::string(254, ' ') + "x").errorPos, 255);
  // More than a text can hold is refused at the first character beyond it.
  EXPECT_EQ(TextToInt(std::string(256, '1')).errorPos, 256);
  EXPECT_EQ(TextToInt(std::string(256, '0')).value, 0);
}

TEST(TextToInt, ReadsBackWhatIntToTextWrites) {
  std::mt19937 rng(31);
  for (int i = 0; i < 100000; ++i) {
    const auto v = static_cast<std::int32_t>(rng());
    const Text t = IntToText(v, static_cast<std::int16_t>(rng() % 16), 255);
    const IntParse r = TextToInt(t);
    if (v == INT32_MIN) {
      EXPECT_EQ(r.errorPos, t.size());
      continue;
    }
    ASSERT_EQ(r.errorPos, 0) << t.view();
    ASSERT_EQ(r.value, v) << t.view();
  }
}

TEST(TextToInt, AgreesWithFromCharsOnDigitStrings) {
  // Any digit string: the value when it fits, else the position of the digit that
  // overflows (the first at which the prefix exceeds 2147483647).
  std::mt19937 rng(32);
  for (int i = 0; i < 100000; ++i) {
    std::string digits;
    const int length = 1 + static_cast<int>(rng() % 12);
    for (int j = 0; j < length; ++j) digits += static_cast<char>('0' + rng() % 10);
    const IntParse r = TextToInt(digits);
    std::int32_t want = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), want);
    if (ec == std::errc{}) {
      ASSERT_EQ(r.errorPos, 0) << digits;
      ASSERT_EQ(r.value, want) << digits;
    } else {
      std::size_t firstTooLarge = 1;
      while (std::stoll(digits.substr(0, firstTooLarge)) <= INT32_MAX) ++firstTooLarge;
      ASSERT_EQ(r.errorPos, firstTooLarge) << digits;
      ASSERT_EQ(r.value, 0);
    }
  }
}

}  // namespace
}  // namespace feldwerk
