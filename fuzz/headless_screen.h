// Shared by the editor fuzz targets: a headless screen in the fuzzing process, keys queued
// straight into the console layer, a model of what the editing keys do, and checks of
// where and what the editors paint.
//
// The screen is a graphics mode of the run folder's driver files on a display of our own:
// the headless display's behaviour (no keys but the queued ones: a read past them ends the
// process with exit code 3, which libFuzzer reports), plus a hold on the framebuffer it is
// given, so a target can look at the pixels directly. Relies on the public headers of the
// display layer, the console layer, the graphics library and the field module only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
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

namespace feldwerk::fuzz {

inline Framebuffer*& shownFramebuffer() {
  static Framebuffer* fb = nullptr;
  return fb;
}

inline const DisplayDriver kWatchedDisplay = {
    "fuzz",
    [] { return true; },
    [](Framebuffer& fb, std::string&) {
      shownFramebuffer() = &fb;
      return true;
    },
    [] { shownFramebuffer() = nullptr; },
    [](Framebuffer& fb) { fb.dirty = false; },
    [](KeyQueue&, int) { return DisplayStatus::NoMoreKeys; },  // no keys but the queued ones
    [](unsigned) {},
    [](KeyQueue&, unsigned) { return DisplayStatus::Running; },
};

// The modes the editors are run in: every size and both colour depths of the driver files.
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
    settings.display = &kWatchedDisplay;
    settings.adapter = AdapterSetting::Vga;
    std::string why;
    FUZZ_CHECK(display::configure(settings, why), "display: %s", why.c_str());
    InitGraphLibrary();
    configured = true;
  }
  const int wanted = choice % static_cast<int>(std::size(kScreenModes));
  if (wanted != current) {
    std::int16_t driver = kScreenModes[wanted].driver, mode = kScreenModes[wanted].mode;
    InitGraph(driver, mode, FELDWERK_RUN_DIR);
    const std::int16_t result = GraphResult();
    FUZZ_CHECK(result == graphOk && shownFramebuffer() != nullptr, "InitGraph %d %d: %d %s",
               kScreenModes[wanted].driver, kScreenModes[wanted].mode, result,
               std::string(GraphFailureText()).c_str());
    current = wanted;
  }
  return *shownFramebuffer();
}

// The text style and colour of a run: font 0 to 4, size 0 to 10, horizontal.
inline void chooseTextStyle(InputReader& in) {
  const std::uint8_t style = in.u8();
  const std::uint8_t colour = in.u8();
  GraphResult();  // forgets what the last run recorded (refused colours)
  SetTextStyle(static_cast<std::int16_t>(style % 5), 0, static_cast<std::int16_t>(style / 5 % 11));
  const std::int16_t result = GraphResult();
  FUZZ_CHECK(result == graphOk, "SetTextStyle %d: %d", style % 5, result);
  SetColor(static_cast<std::int16_t>(colour));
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

// Queues the key stream of the input: a byte 0 and the byte after it are an extended key,
// every other byte is that character; then Enter or Esc, so the field is always left.
// Returns the entries queued, for the model.
inline std::vector<std::int16_t> queueKeys(std::string_view stream, bool endWithEnter) {
  KeyQueue& keys = display::keys();
  keys.clear();
  for (std::size_t i = 0; i < stream.size(); ++i) {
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
    int widest = 0;
    for (int c = 0; c < 256; ++c)
      widest = std::max<int>(widest, TextWidth(std::string(1, char(c))));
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
    fb.pixels = found->pixels;
    before_ = &found->pixels;
  }

  // Every pixel that changed lies in box.
  void expectChangesWithin(const Box& box, const char* what) const {
    for (int y = 0; y < fb_.height; ++y) {
      const std::uint8_t* now = fb_.row(y);
      const std::uint8_t* was = before_->data() + static_cast<std::size_t>(y) * fb_.width;
      const bool rowInBox = y >= box.top && y <= box.bottom;
      const int left = rowInBox ? std::clamp(box.left, 0, fb_.width) : fb_.width;
      const int right = rowInBox ? std::clamp(box.right + 1, left, fb_.width) : fb_.width;
      // Compared a stretch at a time: a pixel loop here would cost more than the run.
      for (const auto& [from, to] : {std::pair{0, left}, std::pair{right, fb_.width}}) {
        if (std::memcmp(now + from, was + from, static_cast<std::size_t>(to - from)) == 0) continue;
        const int x = static_cast<int>(std::mismatch(now + from, now + to, was + from).first - now);
        fail(__FILE__, __LINE__, "no pixel changed outside the field",
             "%s painted (%d, %d), outside its field (%d, %d)-(%d, %d)", what, x, y, box.left,
             box.top, box.right, box.bottom);
      }
    }
  }

 private:
  Framebuffer& fb_;
  const std::vector<std::uint8_t>* before_;
};

// The editor's last paint showed what paint shows: painting it again changes nothing.
template <class Paint>
void expectFinalPaint(Framebuffer& fb, Paint paint, const char* what) {
  static std::vector<std::uint8_t> after;  // kept: a fresh copy per run costs page faults
  after = fb.pixels;
  paint();
  FUZZ_CHECK(fb.pixels == after, "%s did not end with a paint of the value it holds", what);
}

}  // namespace feldwerk::fuzz
