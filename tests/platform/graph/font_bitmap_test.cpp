// The built-in 8 x 8 font: every code of code page 437 has the glyph of the console font it
// was converted from, read here afresh from the installed font files.
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/graph/font.h"

namespace feldwerk::font {
namespace {

using Glyph = std::vector<std::uint8_t>;

// A PSF 1 font of 8 x 8 glyphs: its glyphs, and its Unicode table where it has one.
struct ConsoleFont {
  std::vector<Glyph> glyphs;
  std::map<unsigned, std::size_t> glyphOf;
};

ConsoleFont readConsoleFont(const std::string& path) {
  ConsoleFont font;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return font;
  std::vector<std::uint8_t> b;
  std::uint8_t buffer[4096];
  for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) b.insert(b.end(), buffer, buffer + n);
  gzclose(file);
  if (b.size() < 4 || b[0] != 0x36 || b[1] != 0x04 || b[3] != 8) return font;
  const std::size_t count = (b[2] & 1) ? 512 : 256;
  for (std::size_t g = 0; g < count; ++g)
    font.glyphs.emplace_back(b.begin() + 4 + g * 8, b.begin() + 12 + g * 8);
  std::size_t at = 4 + count * 8;
  for (std::size_t g = 0; (b[2] & 2) && g < count; ++g) {
    for (bool sequence = false; at + 1 < b.size();) {
      const unsigned c = b[at] | b[at + 1] << 8;
      at += 2;
      if (c == 0xFFFF) break;
      if (c == 0xFFFE) sequence = true;
      if (!sequence) font.glyphOf.emplace(c, g);
    }
  }
  return font;
}

Glyph ours(int code) {
  return Glyph(kBitmap8x8[code], kBitmap8x8[code] + 8);
}

TEST(BitmapFont, EveryCodeHasTheGlyphOfItsConsoleFont) {
  const ConsoleFont nordic = readConsoleFont("/usr/share/consolefonts/cp865-8x8.psf.gz");
  const ConsoleFont unicode = readConsoleFont("/usr/share/consolefonts/Uni2-VGA8.psf.gz");
  ASSERT_EQ(nordic.glyphs.size(), 256u);
  ASSERT_FALSE(unicode.glyphOf.empty());

  // Code page 865 is 437 but for these three, which come from the Unicode font.
  const std::map<int, unsigned> fromUnicodeFont = {{155, 0x00A2}, {157, 0x00A5}, {175, 0x00BB}};
  for (int code = 1; code < 256; ++code) {
    if (const auto u = fromUnicodeFont.find(code); u != fromUnicodeFont.end()) {
      ASSERT_TRUE(unicode.glyphOf.contains(u->second));
      EXPECT_EQ(ours(code), unicode.glyphs[unicode.glyphOf.at(u->second)]) << code;
    } else {
      EXPECT_EQ(ours(code), nordic.glyphs[code]) << code;
    }
  }
}

// Blank where the code page is blank, drawn everywhere else, and no two codes alike: a
// mistake in the code page table would show as a duplicate or a hole.
TEST(BitmapFont, CodesAreBlankOnlyWhereTheCodePageIsAndAllDiffer) {
  const Glyph blank(8, 0);
  // Ordered by std::lexicographical_compare: through std::vector's <=>, GCC 12 warns falsely
  // at -O3 (-Wstringop-overread).
  const auto before = [](const Glyph& a, const Glyph& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  };
  std::map<Glyph, int, decltype(before)> seen(before);
  for (int code = 0; code < 256; ++code) {
    const bool shouldBeBlank = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(ours(code) == blank, shouldBeBlank) << code;
    if (shouldBeBlank) continue;
    const auto [where, fresh] = seen.emplace(ours(code), code);
    EXPECT_TRUE(fresh) << code << " looks like " << where->second;
  }
}

TEST(BitmapFont, LetterAIsDrawnAsTheConsoleFontDrawsIt) {
  // Rows of "A" in the console font, as a picture: the check a person would make.
  const char* expected[8] = {"..###...", ".##.##..", "##...##.", "#######.",
                             "##...##.", "##...##.", "##...##.", "........"};
  for (int row = 0; row < 8; ++row) {
    std::string drawn;
    for (int bit = 7; bit >= 0; --bit) drawn += (kBitmap8x8['A'][row] >> bit & 1) ? '#' : '.';
    EXPECT_EQ(drawn, expected[row]) << "row " << row;
  }
}

}  // namespace
}  // namespace feldwerk::font
