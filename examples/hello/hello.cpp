// Asks for a number between 1 and 100 on the graphics screen and shows it doubled.
#include <feldwerk/feldwerk.h>
using namespace feldwerk;

int main() {
#ifdef FELDWERK_HAS_WINDOW
  RegisterDisplay(kWindowDisplay);  // a window on a desktop; without it, headless only
#endif
  InitConsole();
  InitGraphLibrary();
  std::int16_t driver = driverDetect, mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, "");  // driver and font files: built in (docs/using.md)
  if (GraphResult() != graphOk) return 1;

  SetColor(White);
  ShowField(8, 14, Blue, 15, "Your number:");
  EditCode code = ecChar;
  std::int16_t value = 0;
  EditInteger(144, 14, Yellow, 1, 100, code, value);  // Enter, Esc or a cursor key ends it
  if (code == ecEnter) ShowInteger(208, 14, Green, static_cast<std::int16_t>(2 * value));
  while (!KeyWaiting()) {
  }
  CloseGraph();
}
