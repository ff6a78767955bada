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
// code finds no glyph, so the library never ships a hole. Relies on zlib for the gzip.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Glyph = std::array<std::uint8_t, 8>;

// Code page 437 in Unicode: the graphic symbols of the control range, ASCII, the house at
// 127 and the letters, box drawing, shades and mathematical signs of the upper half.
constexpr char32_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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

// Decodes one UTF-8 sequence of a PSF 2 table; returns 0 on a malformed one.
char32_t decodeUtf8(const std::vector<std::uint8_t>& b, std::size_t& at) {
  const std::uint8_t lead = b[at++];
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || at + extra > b.size()) return 0;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) c = c << 6 | (b[at++] & 0x3F);
  return c;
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
        c = decodeUtf8(b, at);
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
    char32_t c = kCp437[code];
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
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xE0 | c >> 12), s += char(0x80 | (c >> 6 & 0x3F)), s += char(0x80 | (c & 0x3F));
  }
  return s;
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
    std::vector<char32_t> wanted{kCp437[code]};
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
