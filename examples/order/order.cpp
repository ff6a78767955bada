// An order form: the article as text, the quantity as a whole number, the unit price as a
// real, and the total worked out as the fields change. Up goes to the field above; Down
// and Enter to the one below, and Enter on the last field takes the order; Esc cancels it.
// A quantity outside 1 to 999 is refused: the field says why and is asked again.
//
// Its screen tests (screen-tests/, run by CMakeLists.txt) replay two sessions headless
// and compare the screen and the trace with the stored ones.
#include <cmath>
#include <string>

#include <feldwerk/feldwerk.h>

using namespace feldwerk;

namespace {

// The form's geometry, for the built-in font at twice its size: 16 x 16 pixels a character.
constexpr std::uint16_t kLabelX = 48;
constexpr std::uint16_t kFieldX = 256;
constexpr std::uint16_t kCell = 16;
constexpr std::uint16_t kRowY[] = {112, 160, 208, 272};  // article, quantity, price, total
constexpr std::uint16_t kMessageY = 352;

constexpr std::uint16_t kBackground = 0;  // the screen's, on which every field ends
constexpr std::uint16_t kEditing = 1;     // the bar of the field being edited
constexpr std::int16_t kText = 15;

constexpr std::uint16_t kArticleWidth = 18;
constexpr std::uint16_t kQuantityWidth = 6;  // EditInteger's own width
constexpr std::uint16_t kMoneyWidth = 10;
constexpr std::int16_t kQuantityMin = 1, kQuantityMax = 999;

// Letters, digits, signs and the blank: an article may have a name of two words.
constexpr CharSet kArticleChars = CharSet::Range(32, 254);

struct Order {
  Text article;
  std::int16_t quantity = 0;
  Real6 price{};
};

void say(std::int16_t x, std::int16_t y, std::string_view text) {
  MoveTo(x, y);
  OutText(text);
}

// A frame around a field's bar, room left below it for the letters that reach under the
// bar (the built-in font sits two pixels low in a field), so the empty fields can be seen.
void frame(std::uint16_t x, std::uint16_t y, std::uint16_t width) {
  SetColor(8);
  Rectangle(static_cast<std::int16_t>(x - 2), static_cast<std::int16_t>(y - 2),
            static_cast<std::int16_t>(x + (width + 1) * kCell + 2),
            static_cast<std::int16_t>(y + kCell + 5));
  SetColor(kText);
}

// A sum of money in whole cents ("12.50"), the way an order shows it.
Text money(double amount) {
  const long long cents = std::llround(amount * 100);
  std::string text = std::to_string(cents / 100) + ".";
  text += static_cast<char>('0' + cents % 100 / 10);
  text += static_cast<char>('0' + cents % 10);
  return Text(std::string_view(text));
}

double cents(Real6 price) {
  return std::round(ToDouble(price) * 100) / 100;
}

void showPrice(const Order& order) {
  ShowField(kFieldX, kRowY[2], kBackground, kMoneyWidth, money(cents(order.price)));
}

void showTotal(const Order& order) {
  ShowField(kFieldX, kRowY[3], kBackground, kMoneyWidth,
            money(order.quantity * cents(order.price)));
}

// One line below the form: what went wrong in red, what happened in green, help in grey.
void message(std::int16_t colour, std::string_view text) {
  SetFillStyle(fillSolid, kBackground);
  Bar(0, kMessageY, GetMaxX(), kMessageY + kCell + 4);
  SetColor(colour);
  say(kLabelX, kMessageY + 2, text);
  SetColor(kText);
}

void drawForm() {
  SetTextStyle(fontBitmap, 0, 2);
  SetColor(14);
  say(kLabelX, 40, "Order");
  SetColor(7);
  Line(kLabelX, 64, GetMaxX() - kLabelX, 64);
  Line(kLabelX, 248, GetMaxX() - kLabelX, 248);
  SetColor(kText);
  const char* labels[] = {"Article", "Quantity", "Unit price", "Total"};
  const std::uint16_t widths[] = {kArticleWidth, kQuantityWidth, kMoneyWidth, kMoneyWidth};
  for (int i = 0; i < 4; ++i) {
    say(kLabelX, static_cast<std::int16_t>(kRowY[i] + 2), labels[i]);
    frame(kFieldX, kRowY[i], widths[i]);
    ShowField(kFieldX, kRowY[i], kBackground, widths[i], "");
  }
  SetColor(7);
  say(kLabelX, 432, "Up, Down, Enter: move  Esc: cancel");
  SetColor(kText);
}

// Edits field i; the edit code says where to go next.
EditCode editField(int i, Order& order) {
  EditCode code = ecChar;
  switch (i) {
    case 0:
      EditString(kFieldX, kRowY[0], kEditing, kArticleWidth, kArticleChars, code, order.article);
      break;
    case 1:
      EditInteger(kFieldX, kRowY[1], kEditing, kQuantityMin, kQuantityMax, code, order.quantity);
      if (code == ecTooSmall || code == ecTooLarge) {
        message(12, "The quantity must be 1 to 999");
      } else {
        message(kText, "");
      }
      break;
    default:
      EditFixed(kFieldX, kRowY[2], kEditing, kMoneyWidth, kRealZero, RealAsTyped("99999.99").value,
                code, order.price);
      if (code == ecTooLarge || code == ecTooSmall) message(12, "The price must be 0 to 99999.99");
      showPrice(order);
      break;
  }
  showTotal(order);
  return code;
}

}  // namespace

int main() {
#ifdef FELDWERK_HAS_WINDOW
  RegisterDisplay(kWindowDisplay);
#endif
  InitConsole();
  InitGraphLibrary();
  std::int16_t driver = driverDetect, mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, "");
  if (GraphResult() != graphOk) return 1;

  drawForm();
  Order order;
  int field = 0;
  bool taken = false;
  while (true) {
    const EditCode code = editField(field, order);
    if (code == ecEscape) break;
    if (code == ecUp) {
      field = field > 0 ? field - 1 : 0;
    } else if (code == ecDown || code == ecEnter) {
      if (field < 2) {
        ++field;
      } else if (code == ecEnter) {
        if (order.article.size() > 0 && order.quantity > 0) {
          taken = true;
          break;
        }
        message(12, "An order needs an article and a quantity");
        field = order.article.size() == 0 ? 0 : 1;
      }
    }
    // A refused number, Left and Right: the same field again.
  }
  message(taken ? 10 : 12, taken ? "Order taken. Any key ends." : "Order cancelled. Any key ends.");
  while (!KeyWaiting()) {
  }
  CloseGraph();
}
