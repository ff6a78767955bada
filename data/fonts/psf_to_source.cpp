// psf_to_source: builds the graphics library's 8 x 8 bitmap font from console fonts.
//
//   psf_to_source OUTPUT.cpp FONT.psf.gz[=cpNNN] ...
//
// Every code 1 to 255 of code page 437 is mapped to its Unicode code point (with a few
// alternative code points where fonts disagree on which one a symbol has), and the code
// point to a glyph of the first listed font that has it. A font with a Unicode table (PSF 1
// or 2, gzipped) is looked up through its table; a font without one must be named with the
// code page its glyphs are laid out in ("=cp437" or "=cp865"). All primary code points are
// tried in every font before any alternative is, so a font further down the list with the
// exact symbol wins over a near match. Code 0 stays blank.
//
// Writes a C++ source defining feldwerk::font::kBitmap8x8 with a comment per glyph that
// says where it came from, and prints which codes each font supplied. Fails (exit 1) when a
// code finds no glyph, so the library never ships a hole. Relies on zlib for the gzip, and
// on the library's own code page 437 table and UTF-8 decoder (platform/keyboard/cp437.cpp
// and utf8_codec.cpp, compiled into this tool), so the font is built for exactly the
// characters the library reads and writes.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard/cp437.h"
#include "platform/keyboard/utf8_codec.h"

namespace {

using feldwerk::Cp437ToUnicode;
using feldwerk::DecodeUtf8;
using feldwerk::EncodeUtf8;
using feldwerk::Utf8Char;

using Glyph = std::array<std::uint8_t, 8>;

// Second choices, for symbols that fonts file under a neighbouring code point.
const std::map<int, std::vector<char32_t>> kAlternatives = {
    {0x04, {0x25C6}}, {0x10, {0x25B6}}, {0x11, {0x25C0}}, {0xE1, {0x03B2}},
    {0xE4, {0x2211}}, {0xE6, {0x03BC}}, {0xEA, {0x2126}}, {0xED, {0x03D5, 0x2205}},
    {0xEE, {0x2208}}, {0xF9, {0x00B7}}, {0xFA, {0x2219}}, {0xFF, {0x0020}},
};

struct Font {
  std::string name;  // file name, for the provenance comments
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> glyphOf;  // code point -> glyph index
};

std::optional<std::vector<std::uint8_t>> readGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[16384];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  const bool failed = n < 0;
  gzclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// Reads the glyphs and the Unicode table of a PSF 1 or PSF 2 font of 8 x 8 glyphs. A code
// point listed for several glyphs keeps its first; sequences (combining forms) are skipped.
bool parsePsf(const std::vector<std::uint8_t>& b, Font& font, std::string& error) {
  std::size_t count, glyphBytes, offset;
  bool hasTable, psf2;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    psf2 = false;
    count = (b[2] & 1) ? 512 : 256;
    hasTable = (b[2] & 2) != 0;
    glyphBytes = b[3];
    offset = 4;
    if (glyphBytes != 8) return error = "not 8 pixels high", false;
  } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572) {
    psf2 = true;
    offset = le32(b, 8);
    hasTable = (le32(b, 12) & 1) != 0;
    count = le32(b, 16);
    glyphBytes = le32(b, 20);
    if (le32(b, 24) != 8 || le32(b, 28) != 8 || glyphBytes != 8) return error = "not 8 x 8", false;
  } else {
    return error = "not a PSF font", false;
  }
  if (offset + count * glyphBytes > b.size()) return error = "truncated", false;
  for (std::size_t g = 0; g < count; ++g) {
    Glyph glyph;
    for (int r = 0; r < 8; ++r) glyph[r] = b[offset + g * 8 + r];
    font.glyphs.push_back(glyph);
  }
  if (!hasTable) return true;
  std::size_t at = offset + count * glyphBytes;
  for (std::size_t g = 0; g < count && at < b.size(); ++g) {
    bool inSequence = false;
    while (at < b.size()) {
      char32_t c;
      if (psf2) {
        if (b[at] == 0xFF) {
          ++at;
          break;
        }
        if (b[at] == 0xFE) {
          ++at;
          inSequence = true;
          continue;
        }
        // A malformed sequence gives no code point and is skipped a byte at a time.
        const Utf8Char decoded =
            DecodeUtf8(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), at);
        c = decoded.codePoint;
        at += decoded.length == 0 ? 1 : decoded.length;
      } else {
        if (at + 2 > b.size()) return error = "truncated table", false;
        c = b[at] | b[at + 1] << 8;
        at += 2;
        if (c == 0xFFFF) break;
        if (c == 0xFFFE) {
          inSequence = true;
          continue;
        }
      }
      if (!inSequence && c != 0) font.glyphOf.emplace(c, g);
    }
  }
  return true;
}

// A font without a table is laid out in a code page; these are the two we know.
bool tableFromCodePage(const std::string& codePage, Font& font, std::string& error) {
  if (codePage != "cp437" && codePage != "cp865")
    return error = "unknown code page " + codePage, false;
  if (font.glyphs.size() < 256) return error = "fewer than 256 glyphs", false;
  for (int code = 1; code < 256; ++code) {
    char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    if (codePage == "cp865") {  // the Nordic page differs from 437 in three places
      if (code == 0x9B) c = 0x00F8;
      if (code == 0x9D) c = 0x00D8;
      if (code == 0xAF) c = 0x00A4;
    }
    font.glyphOf.emplace(c, code);
  }
  return true;
}

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string utf8(char32_t c) {
  char bytes[4];
  return std::string(bytes, EncodeUtf8(c, bytes));
}

// "1-15 18 20-22": ascending codes as runs, for the provenance notes.
std::string ranges(const std::vector<int>& codes) {
  std::string out;
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t j = i;
    while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
    if (!out.empty()) out += ' ';
    out += std::to_string(codes[i]);
    if (j > i) out += '-' + std::to_string(codes[j]);
    i = j + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: psf_to_source OUTPUT.cpp FONT.psf.gz[=cpNNN] ...\n");
    return 2;
  }
  std::vector<Font> fonts;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i], codePage;
    if (const auto eq = arg.rfind('='); eq != std::string::npos) {
      codePage = arg.substr(eq + 1);
      arg.resize(eq);
    }
    Font font{baseName(arg), {}, {}};
    std::string error;
    const auto bytes = readGzip(arg);
    if (!bytes) error = "cannot be read";
    if (error.empty()) parsePsf(*bytes, font, error);
    if (error.empty() && !codePage.empty()) tableFromCodePage(codePage, font, error);
    if (error.empty() && font.glyphOf.empty()) error = "has no Unicode table; name its code page";
    if (!error.empty()) {
      std::fprintf(stderr, "psf_to_source: %s: %s\n", arg.c_str(), error.c_str());
      return 1;
    }
    fonts.push_back(std::move(font));
  }

  struct Choice {
    std::size_t font = 0, glyph = 0;
    char32_t codePoint = 0;
    bool found = false;
  };
  std::array<Choice, 256> choice{};
  std::vector<int> missing;
  for (int code = 1; code < 256; ++code) {
    std::vector<char32_t> wanted{Cp437ToUnicode(static_cast<std::uint8_t>(code))};
    if (const auto alt = kAlternatives.find(code); alt != kAlternatives.end())
      wanted.insert(wanted.end(), alt->second.begin(), alt->second.end());
    for (const char32_t c : wanted) {
      for (std::size_t f = 0; f < fonts.size() && !choice[code].found; ++f) {
        if (const auto g = fonts[f].glyphOf.find(c); g != fonts[f].glyphOf.end())
          choice[code] = {f, g->second, c, true};
      }
      if (choice[code].found) break;
    }
    if (!choice[code].found) missing.push_back(code);
  }
  if (!missing.empty()) {
    std::fprintf(stderr, "psf_to_source: no glyph for code page 437 code(s)");
    for (int code : missing) std::fprintf(stderr, " %d", code);
    std::fprintf(stderr, "\n");
    return 1;
  }

  std::ofstream out(argv[1]);
  out << "// The built-in 8 x 8 bitmap font, code page 437. Generated at build time by\n"
         "// data/fonts/psf_to_source from the console fonts";
  for (const Font& f : fonts) out << " " << f.name;
  out << ";\n// do not edit. Rows top to bottom, bit 7 the leftmost pixel.\n//\n";
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    std::vector<int> codes;
    for (int code = 1; code < 256; ++code)
      if (choice[code].font == f) codes.push_back(code);
    const std::string list = ranges(codes);
    out << "// From " << fonts[f].name << ": " << (list.empty() ? "none" : list) << "\n";
    std::printf("psf_to_source: from %s: %s\n", fonts[f].name.c_str(), list.c_str());
  }
  out << "#include \"platform/graph/font.h\"\n\nnamespace feldwerk::font {\n\n"
         "const std::uint8_t kBitmap8x8[256][8] = {\n";
  char line[160];
  for (int code = 0; code < 256; ++code) {
    const Glyph glyph = code == 0 ? Glyph{} : fonts[choice[code].font].glyphs[choice[code].glyph];
    std::snprintf(line, sizeof line,
                  "    {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X},", glyph[0],
                  glyph[1], glyph[2], glyph[3], glyph[4], glyph[5], glyph[6], glyph[7]);
    out << line << "  // " << code;
    if (code == 0) {
      out << " blank\n";
      continue;
    }
    const char32_t c = choice[code].codePoint;
    std::snprintf(line, sizeof line, " U+%04X", unsigned(c));
    out << line;
    if (c > 0x20 && c != 0x7F && c != 0xA0) out << " " << utf8(c);
    out << " " << fonts[choice[code].font].name << "\n";
  }
  out << "};\n\n}  // namespace feldwerk::font\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "psf_to_source: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
