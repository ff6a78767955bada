// The public conversions between Text (code page 437) and UTF-8 (<feldwerk/utf8.h>):
// UTF-8 against the text it gives and what was left out where; texts against their UTF-8;
// every code there and back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include <feldwerk/utf8.h>

namespace feldwerk {
namespace {

using namespace std::string_view_literals;

struct ReadCase {
  std::string_view utf8;
  std::string_view text;  // the codes, as bytes
  Utf8Error error;
  std::size_t errorPos;
};

std::string hex(std::string_view bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    out += buffer;
  }
  return out;
}

TEST(Utf8ToText, GivesEachCharacterItsCodeAndTellsTheFirstLeftOut) {
  constexpr auto N = Utf8Error::None;
  constexpr auto M = Utf8Error::Malformed;
  constexpr auto X = Utf8Error::NoCode;
  const ReadCase cases[] = {
      {"", "", N, 0},
      {"Name: Ada, 36 + 1!", "Name: Ada, 36 + 1!", N, 0},
      {"Jörg", "J\x94rg", N, 0},
      {"ÄÖÜäöüß", "\x8E\x99\x9A\x84\x94\x81\xE1", N, 0},
      {"éàçñÑ£¥", "\x82\x85\x87\xA4\xA5\x9C\x9D", N, 0},
      {"┌─┐│└┘╔═╗║╚╝╬", "\xDA\xC4\xBF\xB3\xC0\xD9\xC9\xCD\xBB\xBA\xC8\xBC\xCE", N, 0},
      {"░▒▓█▀▄■", "\xB0\xB1\xB2\xDB\xDF\xDC\xFE", N, 0},
      {"αßπΣµ±≤≥÷°√", "\xE0\xE1\xE3\xE4\xE6\xF1\xF3\xF2\xF6\xF8\xFB", N, 0},
      {"☺♥♪→▼⌂", "\x01\x03\x0D\x1A\x1F\x7F", N, 0},
      {"\u00A0", "\xFF", N, 0},  // the no-break space
      // The control range keeps its numbers, character 0 included.
      {"\t\n\r\x01\x1F\x7F", "\t\n\r\x01\x1F\x7F", N, 0},
      {"a\0b"sv, "a\0b"sv, N, 0},
      // Characters without a code are left out.
      {"a€b", "ab", X, 2},
      {"©", "", X, 1},
      {"xĀy", "xy", X, 2},
      {"x😀y", "xy", X, 2},
      {"β", "", X, 1},
      // Bytes that are no UTF-8 are skipped one at a time.
      {"a\xFFz", "az", M, 2},
      {"\x80", "", M, 1},                  // a continuation byte alone
      {"\xC3", "", M, 1},                  // cut short at the end
      {"ä\xE2\x82", "\x84", M, 3},         // cut short after a character
      {"\xC3(", "(", M, 1},                // the continuation byte missing
      {"\xE2\x82ö", "\x94", M, 1},         // the third byte missing, then ö
      {"\xC0\xAF", "", M, 1},              // overlong "/"
      {"\xE0\x80\xAF", "", M, 1},          // overlong "/", three bytes
      {"\xF0\x82\x82\xAC", "", M, 1},      // overlong €, four bytes
      {"\xC1\x81", "", M, 1},              // overlong "A"
      {"\xED\xA0\x80", "", M, 1},          // a surrogate (U+D800)
      {"\xED\xBF\xBFz", "z", M, 1},        // a surrogate (U+DFFF)
      {"\xF4\x90\x80\x80", "", M, 1},      // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", "", M, 1},  // a five-byte form
      {"\xFE\xFF", "", M, 1},
      // Only the first thing left out is told.
      {"€\xFF", "", X, 1},
      {"ok\xFF€", "ok", M, 3},
  };
  for (const ReadCase& c : cases) {
    const TextFromUtf8 r = Utf8ToText(c.utf8);
    EXPECT_EQ(r.text.view(), c.text) << hex(c.utf8) << "gave " << hex(r.text.view());
    EXPECT_EQ(r.error, c.error) << hex(c.utf8);
    EXPECT_EQ(r.errorPos, c.errorPos) << hex(c.utf8);
    EXPECT_EQ(r.ok(), c.error == N) << hex(c.utf8);
    EXPECT_EQ(static_cast<bool>(r), c.error == N) << hex(c.utf8);
  }
}

TEST(Utf8ToText, KeepsTheFirst255CharactersAndTellsWhereTheRestBegins) {
  const std::string full(255, 'a');
  const TextFromUtf8 exact = Utf8ToText(full);
  EXPECT_TRUE(exact.ok());
  EXPECT_EQ(exact.text.view(), full);

  // The 256th character is two bytes, after 253 one-byte ones and one of two.
  const std::string longer = std::string(253, 'a') + "öä" + "ü";
  const TextFromUtf8 cut = Utf8ToText(longer);
  EXPECT_EQ(cut.error, Utf8Error::TooLong);
  EXPECT_EQ(cut.errorPos, 253u + 2 + 2 + 1);
  EXPECT_EQ(cut.text.view(), std::string(253, 'a') + "\x94\x84");

  // A character without a code does not count against the 255.
  const TextFromUtf8 skipped = Utf8ToText("€" + full);
  EXPECT_EQ(skipped.error, Utf8Error::NoCode);
  EXPECT_EQ(skipped.text.view(), full);
}

struct WriteCase {
  std::string_view text;
  std::string_view utf8;
};

TEST(TextToUtf8, WritesEachCodeAsTheCharacterTheScreenShows) {
  const WriteCase cases[] = {
      {"", ""},
      {"Ada is 36", "Ada is 36"},
      {"J\x94rg", "Jörg"},
      {"\x8E\x99\x9A\x84\x94\x81\xE1", "ÄÖÜäöüß"},
      {"\xC9\xCD\xBB\xBA\xC8\xBC\xB0\xDB", "╔═╗║╚╝░█"},
      {"\xE0\xE3\xF1\xFD", "απ±²"},
      // The control range as the symbols the screen shows for it.
      {"\x01\x07\x09\x0A\x0D\x1B\x1F\x7F", "☺•○◙♪←▼⌂"},
      {"a\0b"sv, "a b"},  // code 0 shows a blank
      {"\xFF", "\u00A0"},
  };
  for (const WriteCase& c : cases) {
    const Utf8Text utf8 = TextToUtf8(Text(c.text));
    EXPECT_EQ(utf8.view(), c.utf8) << hex(c.text);
    EXPECT_EQ(std::string_view(utf8.c_str()), c.utf8) << "c_str of " << hex(c.text);
    EXPECT_EQ(utf8.size(), c.utf8.size());
  }
}

TEST(TextToUtf8, HoldsAFullTextOfThreeByteCharacters) {
  const Text blocks(std::string(Text::kCapacity, '\xDB'));  // █, U+2588
  const Utf8Text utf8 = TextToUtf8(blocks);
  ASSERT_EQ(utf8.size(), Utf8Text::kCapacity);
  EXPECT_EQ(utf8.c_str()[Utf8Text::kCapacity], '\0');
  std::string expected;
  for (std::size_t i = 0; i < Text::kCapacity; ++i) expected += "█";
  EXPECT_EQ(utf8.view(), expected);
}

TEST(TextAndUtf8, EveryCodeButZeroComesBackAsItWas) {
  Text all;
  for (int code = 1; code < 256; ++code) ASSERT_TRUE(all.push_back(static_cast<char>(code)));
  const TextFromUtf8 back = Utf8ToText(TextToUtf8(all));
  EXPECT_TRUE(back.ok()) << "left out at byte " << back.errorPos;
  EXPECT_EQ(back.text, all);
}

}  // namespace
}  // namespace feldwerk
