// hershey_to_fnt: builds a stroked font file of the graphics library from Hershey font data.
//
//   hershey_to_fnt OUTPUT.FNT FONT.jhf XSCALE YSCALE [GREEK.jhf=sound|place]
//
// Reads one font of the Hershey text format (one glyph per record: a 5-digit number, a
// 3-digit count of coordinate pairs, then the pairs as letters offset from 'R', the first
// pair the left and right bounds, " R" lifting the pen; a record may run over several
// lines), whose records stand for ASCII 32 upwards. Keeps 32 to 126, composes the accented
// letters of code page 437 from them (below), and writes the font file format that
// platform/graph/font.h describes, with XSCALE and YSCALE (pixels per font unit at size
// 1, in 1/256) as the font's magnification. Exit 1, with the reason, on data it cannot use.
//
// The data's own faults are mended here rather than in the library: a glyph whose strokes
// run past its bounds (the triplex "J" has a right bound equal to its left one) gets its
// bounds widened to the strokes, keeping its side bearing on the good side.
//
// Accented letters are composed of glyphs of the same font, so the marks match its weight:
// dieresis two full stops, acute and grave "/" and "\" reduced, circumflex a "v" reduced and
// turned over, tilde a reduced "~", ring a reduced "o", cedilla a comma below; an "i" drops
// its dot (the strokes above its stem) before it takes a mark.
//
// With a Hershey Greek font (its Latin letters stand for the Greek ones, in one of two
// layouts, see kGreek) the Greek letters of code page 437 are taken from it, and so is its "ß",
// which the code page draws as a beta. Codes of the upper half that the data cannot give
// (the other symbols, the box drawing and shades) stay absent.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point {
  int x, y;
};
using Stroke = std::vector<Point>;

struct Glyph {
  bool present = false;
  int left = 0, right = 0;  // bounds: left edge and advance end, in the data's x
  std::vector<Stroke> strokes;
};

struct Box {
  int minX = 1 << 20, maxX = -(1 << 20), minY = 1 << 20, maxY = -(1 << 20);
  bool empty() const { return minX > maxX; }
  void add(Point p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
};

Box boxOf(const std::vector<Stroke>& strokes) {
  Box box;
  for (const Stroke& s : strokes)
    for (Point p : s) box.add(p);
  return box;
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "hershey_to_fnt: %s\n", why.c_str());
  std::exit(1);
}

// Records in file order; record i stands for character 32 + i.
std::vector<Glyph> readHershey(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path + ": cannot be read");
  std::vector<Glyph> glyphs;
  std::string line, record;
  auto complete = [&] {
    return record.size() >= 8 &&
           record.size() >= 8 + 2 * std::size_t(std::atoi(record.substr(5, 3).c_str()));
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (record.empty() && line.find_first_not_of(' ') == std::string::npos) continue;
    record += line;
    if (!complete()) continue;
    const int pairs = std::atoi(record.substr(5, 3).c_str());
    if (pairs < 1) fail(path + ": record without bounds");
    Glyph g;
    g.present = true;
    g.left = record[8] - 'R';
    g.right = record[9] - 'R';
    g.strokes.emplace_back();
    for (int k = 1; k < pairs; ++k) {
      const char a = record[8 + 2 * k], b = record[9 + 2 * k];
      if (a == ' ' && b == 'R') {
        g.strokes.emplace_back();
      } else {
        g.strokes.back().push_back({a - 'R', b - 'R'});
      }
    }
    std::erase_if(g.strokes, [](const Stroke& s) { return s.empty(); });
    glyphs.push_back(std::move(g));
    record.clear();
  }
  if (!record.empty()) fail(path + ": last record is truncated");
  if (glyphs.size() < 95) fail(path + ": fewer than the 95 printable ASCII glyphs");
  return glyphs;
}

void mendBounds(Glyph& g, int code) {
  const Box box = boxOf(g.strokes);
  if (box.empty() || (box.minX >= g.left && box.maxX <= g.right)) return;
  const int leftBearing = std::max(0, box.minX - g.left);
  const int rightBearing = std::max(0, g.right - box.maxX);
  if (box.maxX > g.right) g.right = box.maxX + leftBearing;
  if (box.minX < g.left) g.left = box.minX - rightBearing;
  std::printf("hershey_to_fnt: widened the bounds of %d to the strokes\n", code);
}

// Moves and scales strokes: each point p becomes (p - centre) * num / den + target.
std::vector<Stroke> transform(const std::vector<Stroke>& strokes, Point centre, int numX, int numY,
                              int den, Point target) {
  auto scale = [den](int v, int num) {  // rounds to nearest, halves away from zero
    const int n = v * num;
    return n >= 0 ? (2 * n + den) / (2 * den) : -((-2 * n + den) / (2 * den));
  };
  std::vector<Stroke> out;
  for (const Stroke& s : strokes) {
    Stroke t;
    for (Point p : s)
      t.push_back({scale(p.x - centre.x, numX) + target.x, scale(p.y - centre.y, numY) + target.y});
    out.push_back(std::move(t));
  }
  return out;
}

enum class Mark { dieresis, acute, grave, circumflex, tilde, ring, cedilla };

struct Composite {
  int code;
  char base;
  Mark mark;
};

constexpr Composite kComposites[] = {
    {0x80, 'C', Mark::cedilla},    {0x81, 'u', Mark::dieresis}, {0x82, 'e', Mark::acute},
    {0x83, 'a', Mark::circumflex}, {0x84, 'a', Mark::dieresis}, {0x85, 'a', Mark::grave},
    {0x86, 'a', Mark::ring},       {0x87, 'c', Mark::cedilla},  {0x88, 'e', Mark::circumflex},
    {0x89, 'e', Mark::dieresis},   {0x8A, 'e', Mark::grave},    {0x8B, 'i', Mark::dieresis},
    {0x8C, 'i', Mark::circumflex}, {0x8D, 'i', Mark::grave},    {0x8E, 'A', Mark::dieresis},
    {0x8F, 'A', Mark::ring},       {0x90, 'E', Mark::acute},    {0x93, 'o', Mark::circumflex},
    {0x94, 'o', Mark::dieresis},   {0x95, 'o', Mark::grave},    {0x96, 'u', Mark::circumflex},
    {0x97, 'u', Mark::grave},      {0x98, 'y', Mark::dieresis}, {0x99, 'O', Mark::dieresis},
    {0x9A, 'U', Mark::dieresis},   {0xA0, 'a', Mark::acute},    {0xA1, 'i', Mark::acute},
    {0xA2, 'o', Mark::acute},      {0xA3, 'u', Mark::acute},    {0xA4, 'n', Mark::tilde},
    {0xA5, 'N', Mark::tilde},
};

class Composer {
 public:
  Composer(const std::vector<Glyph>& ascii, int xHeightTop, int baseline)
      : ascii_(ascii), xHeightTop_(xHeightTop), baseline_(baseline) {}

  Glyph compose(const Composite& c) const {
    Glyph g = glyph(c.base);
    if (c.base == 'i') {  // the dot goes: keep the strokes that reach the x-height
      std::erase_if(g.strokes, [&](const Stroke& s) {
        Box b;
        for (Point p : s) b.add(p);
        return b.maxY < xHeightTop_;
      });
    }
    const Box base = boxOf(g.strokes);
    const int centreX = (base.minX + base.maxX) / 2;
    std::vector<Stroke> mark = markStrokes(c.mark);
    const Box m = boxOf(mark);
    const int markCentre = (m.minX + m.maxX) / 2;
    int dy;
    if (c.mark == Mark::cedilla) {
      dy = baseline_ - m.minY;  // hangs from the baseline
    } else {
      dy = base.minY - kGap - m.maxY;  // sits above the letter
    }
    for (Stroke& s : mark)
      for (Point& p : s) p = {p.x - markCentre + centreX, p.y + dy};
    g.strokes.insert(g.strokes.end(), mark.begin(), mark.end());
    return g;
  }

 private:
  static constexpr int kGap = 3;  // font units between a letter and its mark

  const Glyph& glyph(char c) const { return ascii_[c - 32]; }

  // A mark with its strokes anywhere; compose() places it.
  std::vector<Stroke> markStrokes(Mark mark) const {
    const auto reduced = [&](char source, int numX, int numY, int den) {
      const Box b = boxOf(glyph(source).strokes);
      return transform(glyph(source).strokes, {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2}, numX,
                       numY, den, {0, 0});
    };
    switch (mark) {
      case Mark::dieresis: {
        const auto& dot = glyph('.').strokes;
        const Box b = boxOf(dot);
        const int half = std::max(3, b.maxX - b.minX + 1);  // dot centres stand 2 * half apart
        auto left = transform(dot, {(b.minX + b.maxX) / 2, b.minY}, 1, 1, 1, {-half, 0});
        auto right = transform(dot, {(b.minX + b.maxX) / 2, b.minY}, 1, 1, 1, {half, 0});
        left.insert(left.end(), right.begin(), right.end());
        return left;
      }
      case Mark::acute:
        return reduced('/', 2, 1, 6);
      case Mark::grave:
        return reduced('\\', 2, 1, 6);
      case Mark::circumflex:
        return reduced('v', 2, -2, 6);
      case Mark::tilde:
        return reduced('~', 1, 1, 3);
      case Mark::ring:
        return reduced('o', 1, 1, 3);
      case Mark::cedilla:
        return glyph(',').strokes;
    }
    return {};
  }

  const std::vector<Glyph>& ascii_;
  int xHeightTop_, baseline_;
};

// Code page 437's Greek letters, with the Latin letter that stands for each in the two
// layouts of the Hershey Greek fonts: by sound ("G" Gamma, "Q" Theta, "W" Omega) in the
// simplex one, by place in the alphabet ("C" Gamma, "H" Theta, "X" Omega) in the complex one.
constexpr struct {
  int code;
  char bySound, byPlace;
} kGreek[] = {{0xE0, 'a', 'a'}, {0xE1, 'b', 'b'}, {0xE2, 'G', 'C'}, {0xE3, 'p', 'p'},
              {0xE4, 'S', 'R'}, {0xE5, 's', 'r'}, {0xE6, 'm', 'l'}, {0xE7, 't', 's'},
              {0xE8, 'F', 'U'}, {0xE9, 'Q', 'H'}, {0xEA, 'W', 'X'}, {0xEB, 'd', 'd'},
              {0xED, 'f', 'u'}, {0xEE, 'e', 'e'}};

void put16(std::string& out, int v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(
        stderr,
        "usage: hershey_to_fnt OUTPUT.FNT FONT.jhf XSCALE YSCALE [GREEK.jhf=sound|place]\n");
    return 2;
  }
  const int xScale = std::atoi(argv[3]), yScale = std::atoi(argv[4]);
  if (xScale < 1 || xScale > 4096 || yScale < 1 || yScale > 4096) fail("scales must be 1 to 4096");

  std::vector<Glyph> ascii = readHershey(argv[2]);
  ascii.resize(95);  // 32 to 126; a record for 127 is not a character
  for (int c = 32; c < 127; ++c) mendBounds(ascii[c - 32], c);

  // The top line is the top of the tallest letter or digit (the capitals, or the dot of an
  // "i" where it stands higher), the baseline the foot of the capitals; descenders go below.
  int capTop = boxOf(ascii['H' - 32].strokes).minY;
  for (int c = 32; c < 127; ++c)
    if (std::isalnum(c)) capTop = std::min(capTop, boxOf(ascii[c - 32].strokes).minY);
  const int baseline = boxOf(ascii['H' - 32].strokes).maxY;
  const int descent = boxOf(ascii['p' - 32].strokes).maxY - baseline;
  const int xHeightTop = boxOf(ascii['x' - 32].strokes).minY;
  const int top = baseline - capTop;
  if (top < 1 || top > 127 || descent < 0 || descent > 127)
    fail("implausible capitals or descenders");

  Glyph glyphs[256];
  for (int c = 32; c < 127; ++c) glyphs[c] = ascii[c - 32];
  const Composer composer(ascii, xHeightTop, baseline);
  for (const Composite& c : kComposites) {
    glyphs[c.code] = composer.compose(c);
    mendBounds(glyphs[c.code], c.code);  // a mark may be wider than a narrow letter
  }

  if (argc == 6) {
    std::string path = argv[5];
    const auto eq = path.rfind('=');
    const std::string layout = eq == std::string::npos ? "" : path.substr(eq + 1);
    if (layout != "sound" && layout != "place")
      fail("name the Greek layout: GREEK.jhf=sound or =place");
    path.resize(eq);
    const std::vector<Glyph> greek = readHershey(path);
    for (const auto& [code, bySound, byPlace] : kGreek) {
      glyphs[code] = greek[(layout == "sound" ? bySound : byPlace) - 32];
      mendBounds(glyphs[code], code);
    }
  }

  // Glyph records and points, coordinates moved to the cell's left edge and the top line.
  std::string records, points;
  int glyphCount = 0, pointCount = 0;
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = glyphs[code];
    if (!g.present) continue;
    const int advance = g.right - g.left;
    int count = 0;
    for (const Stroke& s : g.strokes) {
      for (std::size_t i = 0; i < s.size(); ++i) {
        const int x = s[i].x - g.left, y = s[i].y - capTop;
        if (x < 0 || x > advance || y < -top || y > top + 2 * descent)
          fail("glyph " + std::to_string(code) + " leaves its cell");
        points += char(x);
        points += char(y);
        points += char(i == 0 ? 0 : 1);
        ++count;
      }
    }
    if (advance < 0 || advance > 255 || pointCount + count > 65535) fail("glyph too large");
    records += char(code);
    records += char(advance);
    put16(records, pointCount);
    put16(records, count);
    pointCount += count;
    ++glyphCount;
  }

  std::string file = "FWSF";
  put16(file, 1);  // version
  put16(file, glyphCount);
  put16(file, pointCount);
  put16(file, top);
  put16(file, descent);
  put16(file, xScale);
  put16(file, yScale);
  file += records;
  file += points;

  std::ofstream out(argv[1], std::ios::binary);
  out.write(file.data(), std::streamsize(file.size()));
  out.close();
  if (!out) fail(std::string("cannot write ") + argv[1]);
  std::printf("hershey_to_fnt: %s: %d glyphs, %d points, top %d, descent %d\n", argv[1], glyphCount,
              pointCount, top, descent);
  return 0;
}
