// The browser canvas display: the screen in the page's <canvas id="screen">, keys from the
// page's keyboard, the tone through Web Audio, waits that give the browser its turn.
//
// The program runs on the page's one thread, and its blocking calls (ReadKeyChar,
// KeyWaiting, WaitMs) end in pump and sleepMs, which hand control back to the browser
// until a key comes or the time is up (ASYNCIFY unwinds and later rewinds the program's
// stack, so the program itself is unchanged). The picture: present finds the rectangle
// of pixels that changed since the page last got the picture (a field's repaint is a few
// hundred of the screen's 300,000), converts only that into RGBA and hands it to the
// page, which draws it at the next animation frame, once however often it changed
// meanwhile; pump and sleepMs yield with the picture shown, so the frame during the wait
// draws it.
// Keys wait in the page's own queue until pump takes them (dom_keyboard.cpp maps them).
// The screen's texts and the field being edited go to the page as well, for its
// accessible layer and the text input over the field (canvas_text.cpp), at most once per
// frame while keys are queued.
//
// The page's turn: a program eating queued keys (a long key script, a flood of typed
// keys) never waits, so present, which the console calls for every key, gives the browser
// a turn of its own once the program has run kTurnMs without one. The browser then draws
// its frames and takes in events; the keys stay queued in order.
//
// The session's keys: the page learns the key script of every key the program reads, key
// by key (recording.h), for its replay link.
//
// The JavaScript half is canvas_library.js. Built only for the browser (emscripten), as
// library feldwerk::canvas (<feldwerk/canvas.h>).
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <feldwerk/canvas.h>

#include "canvas/canvas_text.h"
#include "platform/keyboard/dom_keyboard.h"
#include "platform/output/recording.h"

extern "C" {
// canvas_library.js
int feldwerk_canvas_available();
int feldwerk_canvas_open(int width, int height);
void feldwerk_canvas_close();
// rgba: the whole picture; x, y, width, height: the part that changed since the last show.
void feldwerk_canvas_show(const std::uint8_t* rgba, int screenWidth, int screenHeight, int x, int y,
                          int width, int height);
void feldwerk_canvas_draw_now();
int feldwerk_canvas_take_key(char* key, int keySize, char* code, int codeSize,
                             std::uint32_t* character);
// Yields for milliseconds (< 0: as long as needed); ends early when a key comes.
void feldwerk_canvas_wait(int milliseconds, int forKey);
// Draws a waiting picture and lets the browser run its queued tasks and a frame that is
// due, then returns; keys stay queued.
void feldwerk_canvas_yield();
void feldwerk_canvas_tone(unsigned hertz);
// The session's keys for the page's replay link: added, the script of the keys read since
// the last call; pending, that of the key seen waiting and not read (recording.h).
void feldwerk_canvas_session(const char* added, int addedSize, const char* pending,
                             int pendingSize);
}

namespace feldwerk {
namespace {

// At most this long without the browser's turn: browsers count a task over 50 ms as one
// that holds up the page, and a frame then waits for at most one such stretch.
constexpr double kTurnMs = 50;

struct CanvasState {
  Framebuffer* screen = nullptr;
  std::vector<std::uint8_t> rgba;   // the page's picture, 4 bytes a pixel
  std::vector<std::uint8_t> shown;  // the palette indexes that rgba shows (the palette
                                    // is never reprogrammed)
  double lastTurn = 0;              // emscripten_get_now() when the browser last ran
};

CanvasState gCanvas;

bool canvasAvailable() {
  return feldwerk_canvas_available() != 0;
}

// The page keeps the session's keys for its replay link: every key the program read, as
// the recording of FELDWERK_RECORD holds them.
void tellPageTheSession(std::string_view added, std::string_view pending) {
  feldwerk_canvas_session(added.data(), static_cast<int>(added.size()), pending.data(),
                          static_cast<int>(pending.size()));
}

bool canvasOpen(Framebuffer& fb, std::string& why) {
  if (!feldwerk_canvas_open(fb.width, fb.height)) {
    why = "the page has no <canvas id=\"screen\"> with a 2D context";
    return false;
  }
  gCanvas.screen = &fb;
  const auto pixels = static_cast<std::size_t>(fb.width) * fb.height;
  gCanvas.rgba.assign(pixels * 4, 255);
  // No pixel holds 255 (indexes are below 16), so the first picture is shown whole.
  gCanvas.shown.assign(pixels, 255);
  // lastTurn stays: the program may have run a while before it opened the screen (it read
  // a long key script from the page's address), and that counts towards its turn.
  fb.dirty = true;
  canvas_text::start();
  recording::follow(tellPageTheSession);
  return true;
}

struct Area {
  int left, top, right, bottom;  // right and bottom exclusive; empty when right == 0
};

// Rows are compared eight bytes at a time: a whole screen in some 40,000 steps.
bool rowsEqual(const std::uint8_t* a, const std::uint8_t* b, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t u, v;
    std::memcpy(&u, a + x, 8);
    std::memcpy(&v, b + x, 8);
    if (u != v) return false;
  }
  for (; x < width; ++x) {
    if (a[x] != b[x]) return false;
  }
  return true;
}

// The smallest rectangle that holds every pixel in which the screen differs from shown.
Area changedArea(const Framebuffer& fb, const std::uint8_t* shown) {
  Area area{fb.width, fb.height, 0, 0};
  for (int y = 0; y < fb.height; ++y) {
    const std::uint8_t* now = fb.row(y);
    const std::uint8_t* was = shown + static_cast<std::size_t>(y) * fb.width;
    if (rowsEqual(now, was, fb.width)) continue;
    int left = 0;
    while (now[left] == was[left]) ++left;
    int right = fb.width;
    while (now[right - 1] == was[right - 1]) --right;
    area.left = std::min(area.left, left);
    area.right = std::max(area.right, right);
    area.top = std::min(area.top, y);
    area.bottom = y + 1;
  }
  return area;
}

// Hands the page the pixels that changed since it last got the picture.
void showChanges(Framebuffer& fb) {
  if (!fb.dirty) return;
  fb.dirty = false;
  const Area area = changedArea(fb, gCanvas.shown.data());
  if (area.right == 0) return;
  for (int y = area.top; y < area.bottom; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * fb.width + area.left;
    const std::uint8_t* in = fb.pixels.data() + start;
    std::uint8_t* out = gCanvas.rgba.data() + start * 4;
    for (int x = area.left; x < area.right; ++x, ++in, out += 4) {
      const Rgb& c = fb.palette[*in & 15];
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;  // alpha stays 255
    }
    std::memcpy(gCanvas.shown.data() + start, fb.pixels.data() + start,
                static_cast<std::size_t>(area.right - area.left));
  }
  feldwerk_canvas_show(gCanvas.rgba.data(), fb.width, fb.height, area.left, area.top,
                       area.right - area.left, area.bottom - area.top);
}

void browserRan() {
  gCanvas.lastTurn = emscripten_get_now();
}

void canvasPresent(Framebuffer& fb) {
  showChanges(fb);
  canvas_text::handOver(false);
  if (emscripten_get_now() - gCanvas.lastTurn >= kTurnMs) {
    canvas_text::handOver(true);
    feldwerk_canvas_yield();
    browserRan();
  }
}

// The picture as it stands stays on the page after the screen closes.
void canvasClose() {
  if (gCanvas.screen != nullptr) showChanges(*gCanvas.screen);
  canvas_text::stop();
  feldwerk_canvas_draw_now();
  feldwerk_canvas_tone(0);
  feldwerk_canvas_close();
  gCanvas.screen = nullptr;
}

void takeKeys(KeyQueue& keys) {
  char key[32];
  char code[32];
  std::uint32_t character = 0;
  for (;;) {
    const int flags = feldwerk_canvas_take_key(key, sizeof key, code, sizeof code, &character);
    if (flags < 0) return;
    // flags: the modifier bits (DomModifier)
    QueueDomKey(DomKeyEventOf(key, code, character, flags), keys);
  }
}

// The page can always deliver more keys, and it has no window to close: leaving the page
// ends everything at once.
DisplayStatus canvasPump(KeyQueue& keys, int timeoutMs) {
  takeKeys(keys);
  if (keys.empty() && timeoutMs != 0) {
    canvas_text::handOver(true);
    feldwerk_canvas_wait(timeoutMs, 1);
    browserRan();
    takeKeys(keys);
  }
  return DisplayStatus::Running;
}

DisplayStatus canvasSleep(KeyQueue& keys, unsigned milliseconds) {
  // A key that comes meanwhile ends the page's wait early; the rest of the time is waited
  // out, taking the keys in as they come.
  const double end = emscripten_get_now() + milliseconds;
  canvas_text::handOver(true);
  for (double left = milliseconds; left > 0; left = end - emscripten_get_now()) {
    feldwerk_canvas_wait(static_cast<int>(left + 0.999), 0);
    browserRan();
    takeKeys(keys);
  }
  return DisplayStatus::Running;
}

}  // namespace

const DisplayDriver kCanvasDisplay = {
    "canvas",   canvasAvailable,      canvasOpen,  canvasClose,        canvasPresent,
    canvasPump, feldwerk_canvas_tone, canvasSleep, /*realClock=*/true,
};

}  // namespace feldwerk
