// feldwerk-demo: the demo program, which exercises every field type of the field module on
// one screen.
//
// Starts the graphics mode that detection chooses (CGA: its 640 x 200 two-colour mode),
// draws the test screen, runs one test row per field type, shows the closing texts, waits
// for a key without reading it and leaves graphics mode. The program takes no arguments;
// the platform's display settings (FELDWERK_*) are read by the platform itself. Built with
// the window display, it shows a window wherever a window system is reachable; in the
// browser it draws on the page's canvas.
//
// Exit codes: 0 after a normal end; 1 when graphics cannot start (with one line on
// standard error naming the failure); 255 after Ctrl-Break.
#include <cstdio>

#include <feldwerk/console.h>
#include <feldwerk/graph.h>
#ifdef FELDWERK_HAS_WINDOW
#include <feldwerk/window.h>
#endif
#ifdef FELDWERK_HAS_CANVAS
#include <feldwerk/canvas.h>
#endif

#include "demo/demo.h"

using namespace feldwerk;

int main() {
#ifdef FELDWERK_HAS_WINDOW
  RegisterDisplay(kWindowDisplay);
#endif
#ifdef FELDWERK_HAS_CANVAS
  RegisterDisplay(kCanvasDisplay);
#endif
  InitConsole();
  InitGraphLibrary();

  std::int16_t graphDriver = driverDetect;
  std::int16_t graphMode = 0;
  DetectGraph(graphDriver, graphMode);
  const bool cga = graphDriver == driverCga;
  if (cga) graphMode = 4;
  InitGraph(graphDriver, graphMode, "");
  if (const std::int16_t result = GraphResult(); result != graphOk) {
    const std::string_view why = GraphFailureText();
    std::fprintf(stderr, "feldwerk-demo: graphics cannot start: %.*s (code %d)\n",
                 static_cast<int>(why.size()), why.data(), result);
    return 1;
  }

  const demo::Screen screen = demo::CellSize(cga);
  demo::Values values;
  demo::DrawTestScreen(screen, values);
  demo::RunTestRows(screen, values);

  // The key that ends the wait stays in the keyboard buffer.
  while (!KeyWaiting()) {
  }
  CloseGraph();
  return 0;
}
