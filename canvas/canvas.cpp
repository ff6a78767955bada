// The browser canvas display: the screen in the page's <canvas id="screen">, keys from the
// page's keyboard, the tone through Web Audio, waits that give the browser its turn.
//
// The program runs on the page's one thread, and its blocking calls (ReadKeyChar,
// KeyWaiting, WaitMs) end in pump and sleepMs, which hand control back to the browser
// until a key comes or the time is up (ASYNCIFY unwinds and later rewinds the program's
// stack, so the program itself is unchanged). The picture: present converts a changed
// framebuffer into RGBA and hands it to the page, which draws it at most once per
// animation frame; pump and sleepMs draw a waiting picture before they yield, so the
// screen is always current while the program waits. Keys wait in the page's own queue
// until pump takes them (dom_keyboard.cpp maps them).
//
// The JavaScript half is canvas_library.js. Built only for the browser (emscripten), as
// library feldwerk::canvas (<feldwerk/canvas.h>).
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include <feldwerk/canvas.h>

#include "platform/keyboard/dom_keyboard.h"

extern "C" {
// canvas_library.js
int feldwerk_canvas_available();
int feldwerk_canvas_open(int width, int height);
void feldwerk_canvas_close();
void feldwerk_canvas_show(const std::uint8_t* rgba, int width, int height);
void feldwerk_canvas_draw_now();
int feldwerk_canvas_take_key(char* key, int keySize, char* code, int codeSize,
                             std::uint32_t* character);
// Yields for milliseconds (< 0: as long as needed); ends early when a key comes.
void feldwerk_canvas_wait(int milliseconds, int forKey);
void feldwerk_canvas_tone(unsigned hertz);
}

namespace feldwerk {
namespace {

struct CanvasState {
  Framebuffer* screen = nullptr;
  std::vector<std::uint8_t> rgba;
};

CanvasState gCanvas;

bool canvasAvailable() {
  return feldwerk_canvas_available() != 0;
}

bool canvasOpen(Framebuffer& fb, std::string& why) {
  if (!feldwerk_canvas_open(fb.width, fb.height)) {
    why = "the page has no <canvas id=\"screen\"> with a 2D context";
    return false;
  }
  gCanvas.screen = &fb;
  gCanvas.rgba.assign(static_cast<std::size_t>(fb.width) * fb.height * 4, 255);
  fb.dirty = true;
  return true;
}

void canvasPresent(Framebuffer& fb) {
  if (!fb.dirty) return;
  fb.dirty = false;
  std::uint8_t* out = gCanvas.rgba.data();
  for (std::uint8_t value : fb.pixels) {
    const Rgb& c = fb.palette[value & 15];
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out += 4;  // alpha stays 255
  }
  feldwerk_canvas_show(gCanvas.rgba.data(), fb.width, fb.height);
}

// The picture as it stands stays on the page after the screen closes.
void canvasClose() {
  if (gCanvas.screen != nullptr) canvasPresent(*gCanvas.screen);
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
    feldwerk_canvas_draw_now();
    feldwerk_canvas_wait(timeoutMs, 1);
    takeKeys(keys);
  }
  return DisplayStatus::Running;
}

DisplayStatus canvasSleep(KeyQueue& keys, unsigned milliseconds) {
  feldwerk_canvas_draw_now();
  // A key that comes meanwhile ends the page's wait early; the rest of the time is waited
  // out, taking the keys in as they come.
  const double end = emscripten_get_now() + milliseconds;
  for (double left = milliseconds; left > 0; left = end - emscripten_get_now()) {
    feldwerk_canvas_wait(static_cast<int>(left + 0.999), 0);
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
