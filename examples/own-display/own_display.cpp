// A host with its own window and its own loop that shows feldwerk's fields inside it.
//
// The host owns an SDL2 window: an animated frame, feldwerk's screen scaled into the middle,
// and a status line it draws itself (a small bitmap font of its own, no feldwerk calls).
// feldwerk draws into its framebuffer and reaches the host through a display table
// (<feldwerk/display.h>): present hands over the picture, and pump and sleepMs are where
// the host's loop turns while a field waits for a key, so the frame keeps moving and the
// host's keys go to the fields. The host's end handler (<feldwerk/end.h>) throws its own
// exception: on Ctrl-Break the form is left, graphics closed, and the host says goodbye in
// its window until a key is pressed.
//
// The window system's text is UTF-8 and the fields' texts are code page 437: the host
// converts both ways with <feldwerk/utf8.h>, so a typed "Jörg" reaches the name field and
// comes back on standard output as "Jörg is 36" after each completed form.
//
// The platform settings still count (display.h): FELDWERK_TRACE, FELDWERK_SNAPSHOT,
// FELDWERK_KEYS; the display is always the host's, on the real clock.
//
// The program's main is its own: SDL_MAIN_HANDLED keeps SDL from renaming it to SDL_main
// for its Windows start-up code (SDL2main), which the program does not link.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <feldwerk/feldwerk.h>

using namespace feldwerk;

namespace {

// ---------------------------------------------------------------------------------------
// The host's window

constexpr int kScale2 = 3;  // feldwerk's screen at 3/2 of its size
constexpr int kBorder = 24, kStatusHeight = 40;
constexpr std::uint32_t kFrameMs = 16;  // the host redraws about 60 times a second

struct Host {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;  // feldwerk's picture, while its graphics are open
  int screenWidth = 0, screenHeight = 0;
  std::vector<std::uint32_t> argb;
  bool closed = false;
  bool pictureChanged = false;
  std::uint32_t lastFrame = 0;
  unsigned frames = 0, keysForwarded = 0;
  unsigned leftOut = 0;  // typed texts of which a character was left out (no code for it)
  std::string status = "STARTING";
};
Host host;

int windowWidth(int screenWidth) {
  return screenWidth * kScale2 / 2 + 2 * kBorder;
}
int windowHeight(int screenHeight) {
  return screenHeight * kScale2 / 2 + 2 * kBorder + kStatusHeight;
}

// A 5 x 7 font of the host's own for its status line: each glyph seven rows of five bits.
struct Glyph {
  char c;
  std::array<std::uint8_t, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
};

// Draws text (upper case, digits, - : . !) at x, y with each font dot size x size pixels.
void drawText(int x, int y, int size, std::string_view text) {
  for (char c : text) {
    for (const Glyph& g : kGlyphs) {
      if (g.c != c) continue;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if ((g.rows[row] >> (4 - col)) & 1) {
            const SDL_Rect dot{x + col * size, y + row * size, size, size};
            SDL_RenderFillRect(host.renderer, &dot);
          }
    }
    x += 6 * size;
  }
}

// The host's frame: a border whose colour cycles and a block running round it, feldwerk's
// screen (or the host's goodbye), the status line.
void drawFrame(std::string_view bigText = {}) {
  const std::uint32_t now = SDL_GetTicks();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(host.renderer, &w, &h);
  SDL_SetRenderDrawColor(host.renderer, 16, 16, 24, 255);
  SDL_RenderClear(host.renderer);
  const int phase = static_cast<int>(now / 8 % 512);
  const auto wave = [&](int shift) {
    const int v = (phase + shift) % 512;
    return static_cast<Uint8>(64 + (v < 256 ? v : 511 - v) * 3 / 4);
  };
  SDL_SetRenderDrawColor(host.renderer, wave(0), wave(170), wave(340), 255);
  const SDL_Rect ring{kBorder / 2, kBorder / 2, w - kBorder, h - kBorder - kStatusHeight};
  for (int i = 0; i < 4; ++i) {
    const SDL_Rect r{ring.x + i, ring.y + i, ring.w - 2 * i, ring.h - 2 * i};
    SDL_RenderDrawRect(host.renderer, &r);
  }
  // The runner: once round the frame every four seconds.
  const int perimeter = 2 * (ring.w + ring.h);
  int along = static_cast<int>(now % 4000 * perimeter / 4000);
  int rx = ring.x, ry = ring.y;
  if (along < ring.w) {
    rx += along;
  } else if ((along -= ring.w) < ring.h) {
    rx += ring.w;
    ry += along;
  } else if ((along -= ring.h) < ring.w) {
    rx += ring.w - along;
    ry += ring.h;
  } else {
    ry += ring.h - (along - ring.w);
  }
  SDL_SetRenderDrawColor(host.renderer, 255, 255, 255, 255);
  const SDL_Rect runner{rx - 6, ry - 6, 12, 12};
  SDL_RenderFillRect(host.renderer, &runner);

  if (host.screen != nullptr) {
    const SDL_Rect inside{kBorder, kBorder, host.screenWidth * kScale2 / 2,
                          host.screenHeight * kScale2 / 2};
    SDL_RenderCopy(host.renderer, host.screen, nullptr, &inside);
  }
  if (!bigText.empty()) {
    SDL_SetRenderDrawColor(host.renderer, 120, 230, 120, 255);
    const int size = 12;
    drawText((w - static_cast<int>(bigText.size()) * 6 * size) / 2, (h - kStatusHeight) / 2 - 40,
             size, bigText);
  }
  SDL_SetRenderDrawColor(host.renderer, 230, 200, 80, 255);
  std::string line = host.status + "  FRAME " + std::to_string(host.frames) + "  KEYS " +
                     std::to_string(host.keysForwarded);
  if (host.leftOut != 0) line += "  LEFT OUT " + std::to_string(host.leftOut);
  drawText(kBorder, h - kStatusHeight + 6, 3, line);
  SDL_RenderPresent(host.renderer);
  host.lastFrame = now;
  ++host.frames;
}

// Keys for the fields, as a PC keyboard delivers them: characters as their code page 437
// code, the cursor keys as 0 and the scan code, Ctrl+Pause as Ctrl-Break. The scan codes
// are named in <feldwerk/keys.h>.

void forwardKey(const SDL_KeyboardEvent& key, KeyQueue& keys) {
  const std::size_t before = keys.size();
  switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      keys.pushChar(kCharEnter);
      break;
    case SDLK_BACKSPACE:
      keys.pushChar(kCharBackspace);
      break;
    case SDLK_ESCAPE:
      keys.pushChar(kCharEscape);
      break;
    case SDLK_TAB:
      keys.pushChar(kCharTab);
      break;
    case SDLK_UP:
      keys.pushExtended(kScanUp);
      break;
    case SDLK_DOWN:
      keys.pushExtended(kScanDown);
      break;
    case SDLK_LEFT:
      keys.pushExtended(kScanLeft);
      break;
    case SDLK_RIGHT:
      keys.pushExtended(kScanRight);
      break;
    case SDLK_PAUSE:
      if ((key.keysym.mod & KMOD_CTRL) != 0 && key.repeat == 0) keys.pushBreak();
      break;
    default:
      break;
  }
  if (keys.size() != before) ++host.keysForwarded;
}

// One turn of the host's loop: its events, its frame when one is due. Keys go into keys
// (nullptr: the goodbye, where any key ends the program).
bool anyKeyPressed = false;
void turn(KeyQueue* keys) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      host.closed = true;
    } else if (event.type == SDL_KEYDOWN) {
      anyKeyPressed = true;
      if (keys != nullptr) forwardKey(event.key, *keys);
    } else if (event.type == SDL_TEXTINPUT && keys != nullptr) {
      // What Utf8ToText leaves out (a character without a code, such as €) the status line
      // counts. Codes below 32 are left to the key presses: they would act as Enter,
      // Backspace or Esc, and 0 would announce an extended key.
      const TextFromUtf8 typed = Utf8ToText(event.text.text);
      if (!typed.ok()) ++host.leftOut;
      for (std::size_t i = 0; i < typed.text.size(); ++i) {
        if (typed.text.code(i) < 32) continue;
        keys->pushChar(typed.text.code(i));
        ++host.keysForwarded;
      }
    }
  }
}

// Waits for an event up to milliseconds, bounded by the next frame due.
void waitForEvent(std::uint32_t milliseconds) {
  const std::uint32_t sinceFrame = SDL_GetTicks() - host.lastFrame;
  const std::uint32_t untilFrame = sinceFrame >= kFrameMs ? 0 : kFrameMs - sinceFrame;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(milliseconds, untilFrame)));
}

void frameIfDue() {
  if (host.pictureChanged || SDL_GetTicks() - host.lastFrame >= kFrameMs) {
    drawFrame();
    host.pictureChanged = false;
  }
}

// ---------------------------------------------------------------------------------------
// The host's display: feldwerk's side of the seam

bool hostAvailable() {
  return host.window != nullptr;
}

bool hostOpen(Framebuffer& fb, std::string& why) {
  host.screen = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, fb.width, fb.height);
  if (host.screen == nullptr) {
    why = std::string("the host cannot make a texture: ") + SDL_GetError();
    return false;
  }
  host.screenWidth = fb.width;
  host.screenHeight = fb.height;
  host.argb.assign(static_cast<std::size_t>(fb.width) * fb.height, 0xFF000000u);
  SDL_SetWindowSize(host.window, windowWidth(fb.width), windowHeight(fb.height));
  fb.dirty = true;
  return true;
}

void hostClose() {
  if (host.screen != nullptr) SDL_DestroyTexture(host.screen);
  host.screen = nullptr;
}

void hostPresent(Framebuffer& fb) {
  if (!fb.dirty) return;
  for (std::size_t i = 0; i < host.argb.size() && i < fb.pixels.size(); ++i) {
    const Rgb& c = fb.palette[fb.pixels[i] & 15];
    host.argb[i] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
  }
  SDL_UpdateTexture(host.screen, nullptr, host.argb.data(),
                    fb.width * static_cast<int>(sizeof(std::uint32_t)));
  fb.dirty = false;
  host.pictureChanged = true;  // shown with the host's next frame
}

DisplayStatus hostPump(KeyQueue& keys, int timeoutMs) {
  host.status = "A FIELD WAITS";
  const std::uint32_t start = SDL_GetTicks();
  for (;;) {
    turn(&keys);
    if (host.closed) return DisplayStatus::Closed;
    frameIfDue();
    if (!keys.empty()) return DisplayStatus::Running;
    const std::uint32_t waited = SDL_GetTicks() - start;
    if (timeoutMs >= 0 && waited >= static_cast<std::uint32_t>(timeoutMs))
      return DisplayStatus::Running;
    waitForEvent(timeoutMs < 0 ? kFrameMs : static_cast<std::uint32_t>(timeoutMs) - waited);
  }
}

DisplayStatus hostSleep(KeyQueue& keys, unsigned milliseconds) {
  host.status = "THE PROGRAM WAITS";
  const std::uint32_t start = SDL_GetTicks();
  for (std::uint32_t waited = 0; waited < milliseconds; waited = SDL_GetTicks() - start) {
    turn(&keys);
    if (host.closed) return DisplayStatus::Closed;
    frameIfDue();
    waitForEvent(milliseconds - waited);
  }
  return DisplayStatus::Running;
}

void hostTone(unsigned) {}  // this host is silent

const DisplayDriver kHostDisplay = {
    "host",   hostAvailable, hostOpen,  hostClose,          hostPresent,
    hostPump, hostTone,      hostSleep, /*realClock=*/true,
};

// ---------------------------------------------------------------------------------------
// The end of feldwerk's part, in the host's own way

struct FieldsEnded {
  EndReason reason;
  int exitCode;
  std::string message;
};

void endByException(const ProgramEnd& end) {
  throw FieldsEnded{end.reason, end.exitCode, std::string(end.message)};
}

// The form: a name and an age, again and again, until Esc in the name field.
void runForm() {
  SetColor(White);
  SetTextStyle(fontBitmap, 0, 2);
  MoveTo(20, 20);
  OutText("A form in the host's window");
  SetTextStyle(fontBitmap, 0, 1);
  MoveTo(20, 60);
  OutText("Enter a name and an age; Esc leaves, Ctrl-Break ends at once.");
  ShowField(20, 100, Blue, 8, "Name:");
  ShowField(20, 130, Blue, 8, "Age:");
  Text name;
  std::int16_t age = 0;
  for (;;) {
    EditCode code = ecChar;
    EditString(110, 100, Magenta, 16, TextChars, code, name);
    if (code == ecEscape) return;
    EditInteger(110, 130, Magenta, 0, 150, code, age);
    if (code == ecEnter) {
      const std::string said = std::string(name.view()) + " is " + std::to_string(age);
      ShowField(20, 170, Green, 40, Text(said));
      std::printf("own-display: %s\n", TextToUtf8(Text(said)).c_str());
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main() {
  SDL_SetMainReady();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "own-display: no window: %s\n", SDL_GetError());
    return 1;
  }
  host.window = SDL_CreateWindow("feldwerk in a host", SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, windowWidth(640), windowHeight(480), 0);
  if (host.window != nullptr) host.renderer = SDL_CreateRenderer(host.window, -1, 0);
  if (host.renderer == nullptr) {
    std::fprintf(stderr, "own-display: no window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_StartTextInput();

  // The platform settings, but always on the host's display and its real clock.
  DisplaySettings settings;
  std::string why;
  if (!ReadDisplaySettings(std::getenv, settings, why)) {
    std::fprintf(stderr, "own-display: %s\n", why.c_str());
    return 2;
  }
  settings.display = &kHostDisplay;
  settings.virtualClock = false;
  if (!display::configure(settings, why)) {
    std::fprintf(stderr, "own-display: %s\n", why.c_str());
    return 2;
  }
  SetEndHandler(endByException);

  std::string goodbye = "GOODBYE!";
  int exitCode = 0;
  try {
    InitConsole();
    InitGraphLibrary();
    std::int16_t driver = driverVga, mode = 2;
    InitGraph(driver, mode, "");
    if (GraphResult() != graphOk) {
      std::fprintf(stderr, "own-display: %s\n", std::string(GraphFailureText()).c_str());
      return 1;
    }
    runForm();
    host.status = "ESC";
  } catch (const FieldsEnded& end) {
    switch (end.reason) {
      case EndReason::CtrlBreak:
        host.status = "CTRL-BREAK";
        break;
      case EndReason::WindowClosed:
        host.status = "WINDOW CLOSED";
        break;
      default:
        host.status = "FIELDS ENDED";
        std::fprintf(stderr, "own-display: %s\n", end.message.c_str());
        exitCode = end.exitCode;
        break;
    }
  }
  CloseGraph();
  std::printf("own-display: fields ended by %s, %u keys forwarded\n", host.status.c_str(),
              host.keysForwarded);
  std::fflush(stdout);

  // The host goes on in its own window: goodbye, until a key or the window's close.
  host.status += " - PRESS A KEY";
  anyKeyPressed = false;
  while (!host.closed && !anyKeyPressed) {
    turn(nullptr);
    drawFrame(goodbye);
    waitForEvent(kFrameMs);
  }
  std::printf("own-display: goodbye\n");
  SDL_DestroyRenderer(host.renderer);
  SDL_DestroyWindow(host.window);
  SDL_Quit();
  return exitCode;
}
