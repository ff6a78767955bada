// A label and a number field; the number is shown doubled once it is entered.
#include <feldwerk/feldwerk.h>
using namespace feldwerk;

int main() {
  InitConsole();
  InitGraphLibrary();
  std::int16_t driver = driverDetect, mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, "");
  if (GraphResult() != graphOk) return 1;
  SetColor(15);
  ShowField(8, 14, 1, 15, LABEL);
  EditCode code = ecChar;
  std::int16_t value = 0;
  EditInteger(144, 14, 14, 1, 100, code, value);
  if (code == ecEnter) ShowInteger(208, 14, 2, static_cast<std::int16_t>(2 * value));
  while (!KeyWaiting()) {
  }
  CloseGraph();
}
