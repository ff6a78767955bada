// Shared by the editor fuzz targets: a headless screen in the fuzzing process, keys queued
// straight into the console layer, a model of what the editing keys do, and checks of
// where and what the editors paint.
//
// The screen is a graphics mode of the run folder's driver files on the watched headless
// display of tests/support/ (the headless display's behaviour: no keys but the queued
// ones, so a read past them ends the process with exit code 3, which libFuzzer reports;
// plus a hold on the framebuffer it is given, so a target can look at the pixels
// directly). Relies on the public headers of the display layer, the console layer, the
// graphics library and the field module, and on the graphics library's state for the
// stroked fonts it holds (kept over a change of mode, below).
//
// What costs time here, and why it is bounded: every key makes an editor repaint its
// whole field, so a run types only as many keys as a budget of painted characters allows
// (keysFor): a small one in a stroked font or the bitmap font above size 1 (strokes, or a
// block per glyph pixel), a larger one in the bitmap font at size 1. The key model does
// not depend on the style or the field's size, so what it checks stays the same; what a
// run no longer reaches is a text typed all the way to a Text's capacity (255 characters
// typed, 32,000 painted). A new screen mode keeps the stroked fonts already read (the
// same files of the run folder), and the modes other than VGA 640 x 480 come in 4 of 64
// values of the mode byte. The screen pattern is restored only where the last
// run may have painted, and the last paint is compared only inside the field's box, or
// for a placement that is not checked the rows the run changed (outside them, the
// comparison with the pattern covers it).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <feldwerk/display.h>
#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "fuzz/fuzz_check.h"
#include "platform/display/display_layer.h"
#include "platform/graph/graph_state.h"
#include "tests/support/watched_headless.h"

namespace feldwerk::fuzz {

// The modes the editors are run in: every size and both colour depths of the driver files.
// A change of mode opens a new screen, which costs more than a run, so a byte chooses one
// of these only in 8 of its 64 values (a mode other than VGA 640 x 480, the demo program's,
// in 4 of 64), and VGA 640 x 480 otherwise.
struct ScreenMode {
  std::int16_t driver, mode;
};
inline constexpr ScreenMode kScreenModes[] = {
    {driverVga, 2}, {driverVga, 2},      {driverVga, 2}, {driverVga, 2},
    {driverCga, 4}, {driverHercules, 0}, {driverEga, 1}, {driverVga, 0},
};

// Opens (or keeps) the screen in the mode chosen by a byte of the input.
inline Framebuffer& screen(std::uint8_t choice) {
  static bool configured = false;
  static int current = -1;
  if (!configured) {
    DisplaySettings settings;
    settings.display = &support::watchedHeadlessDisplay();
    settings.adapter = AdapterSetting::Vga;
    std::string why;
    FUZZ_CHECK(display::configure(settings, why), "display: %s", why.c_str());
    InitGraphLibrary();
    configured = true;
  }
  const int wanted = choice % 64 < static_cast<int>(std::size(kScreenModes)) ? choice % 64 : 0;
  if (wanted != current) {
    std::int16_t driver = kScreenModes[wanted].driver, mode = kScreenModes[wanted].mode;
    // A new screen forgets the fonts it loaded; they are the same files, so they are kept
    // over the switch rather than read and parsed again.
    std::unique_ptr<font::StrokeFont> fonts[graph::kFontCount];
    for (int i = 0; i < graph::kFontCount; ++i) fonts[i] = std::move(graph::state().fonts[i]);
    InitGraph(driver, mode, FELDWERK_RUN_DIR);
    for (int i = 0; i < graph::kFontCount; ++i) graph::state().fonts[i] = std::move(fonts[i]);
    const std::int16_t result = GraphResult();
    FUZZ_CHECK(result == graphOk && support::watchedScreen().open != nullptr,
               "InitGraph %d %d: %d %s", kScreenModes[wanted].driver, kScreenModes[wanted].mode,
               result, std::string(GraphFailureText()).c_str());
    current = wanted;
  }
  return *support::watchedScreen().open;
}

// The text style and colour of a run: font 0 to 4, size 0 to 10, horizontal. Returns
// whether a paint in it is costly: a stroked font, or the bitmap font above size 1.
inline bool chooseTextStyle(InputReader& in) {
  const std::uint8_t style = in.u8();
  const std::uint8_t colour = in.u8();
  GraphResult();  // forgets what the last run recorded (refused colours)
  SetTextStyle(static_cast<std::int16_t>(style % 5), 0, static_cast<std::int16_t>(style / 5 % 11));
  const std::int16_t result = GraphResult();
  FUZZ_CHECK(result == graphOk, "SetTextStyle %d: %d", style % 5, result);
  SetColor(static_cast<std::int16_t>(colour));
  return style % 5 != fontBitmap || style / 5 % 11 > 1;
}

// A field position: near the screen, so the field's box can be checked (no coordinate
// wraps), or now and then any 16-bit position, where only memory safety is checked.
struct Placement {
  std::uint16_t x = 0, y = 0;
  bool checked = true;
};
inline Placement choosePlacement(InputReader& in) {
  Placement p;
  const std::uint16_t x = in.u16(), y = in.u16();
  p.checked = (x & 0x8000) == 0;
  if (p.checked) {
    p.x = static_cast<std::uint16_t>((x & 0x1FFF) - 0x1000);  // -4096 to 4095
    p.y = static_cast<std::uint16_t>((y & 0x1FFF) - 0x1000);
  } else {
    p.x = x;
    p.y = y;
  }
  return p;
}

// ---------------------------------------------------------------------------------------
// Keys

inline constexpr std::uint8_t kEnterKey = 13, kEscKey = 27, kBackspaceKey = 8;

// The keys a run types in a field that shows at most maxChars characters: each key
// repaints the whole field, and a run paints at most a budget of characters (smaller in a
// costly style, chooseTextStyle), but always at least two keys.
inline std::size_t keysFor(bool costlyStyle, std::size_t maxChars) {
  const std::size_t budget = costlyStyle ? 24 : 2048;
  return std::max<std::size_t>(budget / std::max<std::size_t>(maxChars, 1), 2);
}

// Queues the key stream of the input, its first maxKeys keys: a byte 0 and the byte after
// it are an extended key, every other byte is that character; then Enter or Esc, so the
// field is always left. Returns the entries queued, for the model.
inline std::vector<std::int16_t> queueKeys(std::string_view stream, bool endWithEnter,
                                           std::size_t maxKeys = SIZE_MAX) {
  KeyQueue& keys = display::keys();
  keys.clear();
  std::size_t typed = 0;
  for (std::size_t i = 0; i < stream.size() && typed++ < maxKeys; ++i) {
    const auto c = static_cast<std::uint8_t>(stream[i]);
    if (c == 0)
      keys.pushExtended(i + 1 < stream.size() ? static_cast<std::uint8_t>(stream[++i]) : 0);
    else
      keys.pushChar(c);
  }
  keys.pushChar(endWithEnter ? kEnterKey : kEscKey);
  return {keys.entries().begin(), keys.entries().end()};
}

// What the editing keys do to a field that takes at most limit characters of allowed,
// written out from the field module's manual.
struct TypedField {
  EditCode code = ecChar;
  Text text;                 // the edit text when the field was left
  std::size_t consumed = 0;  // queue entries read, the leaving key included
};

inline TypedField typeInto(const std::vector<std::int16_t>& keys, CharSet allowed,
                           std::size_t limit) {
  TypedField f;
  std::size_t i = 0;
  while (i < keys.size()) {
    const auto c = static_cast<std::uint8_t>(keys[i++]);
    if (c == 0) {
      const auto scan = static_cast<std::uint8_t>(keys[i++]);
      const EditCode cursor = scan == 80   ? ecDown
                              : scan == 72 ? ecUp
                              : scan == 75 ? ecLeft
                              : scan == 77 ? ecRight
                                           : ecChar;
      if (cursor != ecChar) {
        f.code = cursor;
        break;
      }
    } else if (c == kEnterKey) {
      f.code = ecEnter;
      break;
    } else if (c == kEscKey) {
      f.code = ecEscape;
      break;
    } else if (c == kBackspaceKey) {
      f.text.pop_back();
    } else if (allowed.contains(c) && f.text.size() < limit) {
      f.text.push_back(static_cast<char>(c));
    }
  }
  f.consumed = i;
  return f;
}

// The editor left exactly at the leaving key: the keys after it are still queued.
inline void checkKeysLeft(const TypedField& typed, const std::vector<std::int16_t>& queued) {
  const std::size_t left = display::keys().size();
  FUZZ_CHECK(left == queued.size() - typed.consumed,
             "the editor left %zu keys of %zu queued, expected %zu", left, queued.size(),
             queued.size() - typed.consumed);
  display::keys().clear();
}

// ---------------------------------------------------------------------------------------
// Paint checks

// The region an editor's paints may touch: its bar, and the text that may reach out of it
// (to the left when wider than the field, above and below by the font's layout).
struct Box {
  int left, top, right, bottom;
};

// The box of a field at a checked placement whose texts have at most maxChars characters.
inline Box fieldBox(const Placement& p, std::uint16_t width, std::size_t maxChars) {
  TextSettings t;
  GetTextSettings(t);
  const int size = std::max<int>(t.charSize, 1);
  const int cw = TextWidth("9"), chh = TextHeight("Y");
  const int x = static_cast<std::int16_t>(p.x), y = static_cast<std::int16_t>(p.y);
  const int barRight = x + (width + 1) * cw;
  // The widest text: exact in the bitmap font; in a stroked font each character's advance
  // is rounded only once for the whole text, so allow a pixel per character.
  int textPixels = static_cast<int>(maxChars) * 8 * size;
  if (t.font != fontBitmap) {
    // The fonts are the run folder's and never change, so the widest advance per font and
    // size is measured once.
    static int widestOf[5][11] = {};
    int& widest = widestOf[t.font % 5][std::clamp<int>(t.charSize, 0, 10)];
    if (widest == 0) {
      for (int c = 0; c < 256; ++c)
        widest = std::max<int>(widest, TextWidth(std::string(1, char(c))));
      widest = std::max(widest, 1);
    }
    textPixels = static_cast<int>(maxChars) * (widest + 1) + 1;
  }
  Box box{std::min(x, barRight - textPixels - cw / 2 + 1), y, barRight, y + chh};
  if (t.font == fontBitmap) {
    const int textTop = y + 1 + t.charSize / 2;
    box.bottom = std::max(box.bottom, textTop + 8 * size - 1);
  } else {
    // Strokes reach up to a glyph height above the top line and twice the descent below
    // the baseline; the scaled end points may round one pixel further.
    const int textTop = y - t.charSize / 2 - (t.font == fontSmall ? 0 : 1);
    box.top = std::min(box.top, textTop - chh - 1);
    box.bottom = std::max(box.bottom, textTop + 2 * chh + 1);
    box.right += 1;
  }
  return box;
}

// The index of the first byte where a and b differ, n when none. Left out of the
// sanitizers and the coverage: the code under test is not here, and a run compares a
// whole screen, which through the checked memcmp costs more than the editor itself.
__attribute__((no_sanitize("address", "coverage"))) inline std::size_t firstDifference(
    const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {  // 64 bytes at a time, which the compiler vectorises
    std::uint64_t differ = 0;
    for (std::size_t k = 0; k < 64; k += 8) {
      std::uint64_t u, v;
      std::memcpy(&u, a + i + k, 8);
      std::memcpy(&v, b + i + k, 8);
      differ |= u ^ v;
    }
    if (differ != 0) break;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return i;
  return n;
}

// Covers the screen with a pattern before a run, and tells afterwards which pixels a run
// changed. A pixel painted in the colour it already had goes unseen, so the pattern takes
// every colour of the mode at every place in turn.
class ScreenWatch {
 public:
  explicit ScreenWatch(Framebuffer& fb) : fb_(fb) {
    // One pattern per screen size and depth, made once: the modes change from run to run.
    struct Pattern {
      int width, height, colours;
      std::vector<std::uint8_t> pixels;
    };
    static std::vector<Pattern> patterns;
    auto found = std::find_if(patterns.begin(), patterns.end(), [&](const Pattern& p) {
      return p.width == fb.width && p.height == fb.height && p.colours == fb.colours;
    });
    if (found == patterns.end()) {
      Pattern p{fb.width, fb.height, fb.colours, std::vector<std::uint8_t>(fb.pixels.size())};
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          p.pixels[static_cast<std::size_t>(y) * p.width + x] =
              static_cast<std::uint8_t>((x * 7 + y * 3 + (x >> 3)) % p.colours);
      patterns.push_back(std::move(p));
      found = patterns.end() - 1;
    }
    before_ = &found->pixels;
    // The whole pattern after a new screen or a run whose paints were not confined to a
    // box; otherwise only the box the last run was held to.
    Painted& last = painted();
    if (last.whole || last.opens != support::watchedScreen().opens || last.pattern != before_) {
      fb.pixels = *before_;
    } else {
      for (int y = last.area.top; y <= last.area.bottom; ++y)
        std::memcpy(fb_.row(y) + last.area.left, rowBefore(y) + last.area.left,
                    static_cast<std::size_t>(last.area.right - last.area.left + 1));
    }
    last = {support::watchedScreen().opens, before_, true, {}};
  }

  // Every pixel that changed lies in box.
  void expectChangesWithin(const Box& box, const char* what) const {
    const Box area = onScreen(box);
    const std::size_t width = static_cast<std::size_t>(fb_.width);
    auto expectSame = [&](std::size_t from, std::size_t to) {
      const std::size_t at =
          from + firstDifference(fb_.pixels.data() + from, before_->data() + from, to - from);
      if (at == to) return;
      fail(__FILE__, __LINE__, "no pixel changed outside the field",
           "%s painted (%zu, %zu), outside its field (%d, %d)-(%d, %d)", what, at % width,
           at / width, box.left, box.top, box.right, box.bottom);
    };
    // The rows above and below the box are one stretch each; a row of the box, the part
    // left of it and the part right of it.
    expectSame(0, static_cast<std::size_t>(area.top) * width);
    expectSame(static_cast<std::size_t>(area.bottom + 1) * width, fb_.pixels.size());
    for (int y = area.top; y <= area.bottom; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * width;
      expectSame(row, row + static_cast<std::size_t>(area.left));
      expectSame(row + static_cast<std::size_t>(area.right + 1), row + width);
    }
    painted().whole = false;
    painted().area = area;
  }

  // The rows the run changed, across the whole screen (empty when it changed nothing): the
  // box of a field whose placement is not checked, so that its last paint and the next
  // run's restore cost only those rows.
  Box changedRows() const {
    const std::size_t width = static_cast<std::size_t>(fb_.width);
    const std::size_t first =
        firstDifference(fb_.pixels.data(), before_->data(), fb_.pixels.size());
    if (first == fb_.pixels.size()) return {0, 0, -1, -1};
    int last = fb_.height - 1;
    while (firstDifference(fb_.row(last), rowBefore(last), width) == width) --last;
    return {0, static_cast<int>(first / width), fb_.width - 1, last};
  }

  // The editor's last paint showed what paint shows: painting it again changes nothing.
  // With a box (a checked placement), the pixels inside it are compared here and those
  // outside by expectChangesWithin(box), called afterwards; without one, all of them.
  // The pixels inside box are compared here and those outside by expectChangesWithin(box),
  // called afterwards.
  template <class Paint>
  void expectFinalPaint(Paint paint, const Box& box, const char* what) const {
    static std::vector<std::uint8_t> after;  // kept: a fresh copy per run costs page faults
    const Box area = onScreen(box);
    const std::size_t width = static_cast<std::size_t>(std::max(area.right - area.left + 1, 0));
    after.clear();
    for (int y = area.top; y <= area.bottom; ++y)
      after.insert(after.end(), fb_.row(y) + area.left, fb_.row(y) + area.left + width);
    paint();
    const std::uint8_t* kept = after.data();
    for (int y = area.top; y <= area.bottom; ++y, kept += width)
      FUZZ_CHECK(firstDifference(fb_.row(y) + area.left, kept, width) == width,
                 "%s did not end with a paint of the value it holds (row %d)", what, y);
  }

 private:
  // What the last run may have painted, for the restore of the next.
  struct Painted {
    unsigned opens = 0;
    const std::vector<std::uint8_t>* pattern = nullptr;
    bool whole = true;
    Box area{};
  };
  static Painted& painted() {
    static Painted p;
    return p;
  }
  // box cut to the screen; top > bottom (or left > right) when nothing of it is on it.
  Box onScreen(const Box& box) const {
    Box a{std::clamp(box.left, 0, fb_.width), std::clamp(box.top, 0, fb_.height),
          std::clamp(box.right, -1, fb_.width - 1), std::clamp(box.bottom, -1, fb_.height - 1)};
    if (a.left > a.right || a.top > a.bottom) a = {0, 0, -1, -1};
    return a;
  }
  const std::uint8_t* rowBefore(int y) const {
    return before_->data() + static_cast<std::size_t>(y) * fb_.width;
  }

  Framebuffer& fb_;
  const std::vector<std::uint8_t>* before_;
};

}  // namespace feldwerk::fuzz
