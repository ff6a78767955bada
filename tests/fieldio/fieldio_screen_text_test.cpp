// The screen's texts as a reader meets them: what the field module and the graphics
// library report while a listener is set (<feldwerk/screen_text.h>), and the model of the
// browser's accessible layer built from it (platform/graph/text_layer.h).
#include <feldwerk/screen_text.h>

#include "fieldio_harness.h"
#include "platform/graph/text_layer.h"

namespace feldwerk {
namespace {

using testing::FieldTest;
using testing::real6;
using testing::type;

TextLayer gLayer;
int gStarts = 0, gEnds = 0;
std::string gLabelAtBar;

const ScreenTextListener kToLayer = {
    [](ScreenArea box, std::string_view text) { gLayer.text(box, text); },
    [](ScreenArea area) { gLayer.painted(area); },
    [] { gLayer.clear(); },
    [](FieldKind kind, double min, double max) {
      ++gStarts;
      gLayer.fieldStarted(kind, min, max);
    },
    [](ScreenArea bar) {
      gLayer.fieldBar(bar);
      gLabelAtBar = gLayer.fieldLabel();
    },
    [](std::uint8_t code) {
      ++gEnds;
      gLayer.fieldEnded(code);
    },
};

// A row as the test program paints it: the label in a white field of 15 characters at
// the left, the editor 17 cells to the right of it.
class ScreenTextTest : public FieldTest {
 protected:
  static constexpr std::uint16_t kX = 8, kY = 40, kField = kX + 17 * 8;
  void SetUp() override {
    FieldTest::SetUp();
    gLayer = TextLayer{};
    gStarts = gEnds = 0;
    gLabelAtBar.clear();
    ListenToScreenText(&kToLayer);
    ShowField(kX, kY, 15, 15, "INTEGER-Eingabe");
  }
  void TearDown() override {
    ListenToScreenText(nullptr);
    FieldTest::TearDown();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const LayerText* t : gLayer.readingOrder()) out.push_back(t->text);
    return out;
  }
};

TEST_F(ScreenTextTest, EachFieldEndIsAnnouncedOnceWithItsLabelValueAndBound) {
  struct Case {
    const char* keys;
    const char* words;
  };
  const Case cases[] = {
      {"4711{enter}", "INTEGER-Eingabe: 4711 taken."},
      {"99999{enter}", "INTEGER-Eingabe: too large: at most 32767; the value stays 12."},
      {"-99999{enter}", "INTEGER-Eingabe: too small: at least -32768; the value stays 12."},
      {"5{esc}", "INTEGER-Eingabe: left with Esc; the value stays 12."},
      {"{down}", "INTEGER-Eingabe: left with cursor down; the value stays 12."},
      {"{left}", "INTEGER-Eingabe: left with cursor left; the value stays 12."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    gStarts = gEnds = 0;
    type(c.keys);
    EditCode code = ecChar;
    std::int16_t value = 12;
    EditInteger(kField, kY, 14, IntMin, IntMax, code, value);
    EXPECT_EQ(gLabelAtBar, "INTEGER-Eingabe");
    // EditInteger runs EditString: one field, reported once.
    EXPECT_EQ(gStarts, 1);
    EXPECT_EQ(gEnds, 1);
    EXPECT_EQ(gLayer.takeAnnouncements(), std::vector<std::string>{c.words});
    EXPECT_FALSE(gLayer.field().open);
  }
}

TEST_F(ScreenTextTest, RealAndTextFieldsWordTheirBoundsAndValues) {
  ShowField(kX, kY, 15, 15, "Float.-Eingabe ");  // the blanks of a label are not read
  type("1E39{enter}");
  EditCode code = ecChar;
  Real6 real = real6(2.5);
  EditFloat(kField, kY, 14, 7, RealMin, RealMax, code, real);
  EXPECT_EQ(gLayer.field().kind, FieldKind::Real);
  type(
      "Gr\xC3\xBC\xC3\x9F"
      "e{enter}");  // typed as UTF-8, drawn as code page 437
  Text text;
  EditString(kField, kY, 14, 7, TextChars, code, text);
  EXPECT_EQ(gLayer.field().kind, FieldKind::Text);
  EXPECT_EQ(gLayer.takeAnnouncements(),
            (std::vector<std::string>{
                "Float.-Eingabe: too large: at most 1.5E38; the value stays 2.500E0.",
                "Float.-Eingabe: Gr\xC3\xBC\xC3\x9F"
                "e taken."}));
}

TEST_F(ScreenTextTest, TheLayerHoldsWhatTheScreenShowsInReadingOrder) {
  ShowField(kX, 60, 15, 15, "LONGINT-Eingabe");
  ShowField(kField, 60, 14, 11, "-7");
  ShowField(kField, kY, 14, 6, "3");
  ShowField(kField, kY, 14, 6, "31");  // repainted in place: the old text goes
  EXPECT_EQ(texts(), (std::vector<std::string>{"INTEGER-Eingabe", "31", "LONGINT-Eingabe", "-7"}));
  SetFillStyle(fillSolid, 0);
  Bar(kField, 55, kField + 200, 75);  // over the second row's value only
  EXPECT_EQ(texts(), (std::vector<std::string>{"INTEGER-Eingabe", "31", "LONGINT-Eingabe"}));
  SetTextStyle(fontBitmap, 1, 1);  // upwards, standing on the point drawn at
  MoveTo(300, 120);
  OutText("up");
  SetTextStyle(fontBitmap, 0, 1);
  EXPECT_EQ(gLayer.readingOrder().back()->text, "up");
  EXPECT_EQ(gLayer.readingOrder().back()->box.top, 120 - 16 + 1);
}

// The model alone: the field's value is what lies in its bar, and not a text of its own.
TEST(TextLayerModel, WhileAFieldIsEditedItsValueIsTheTextInItsBar) {
  TextLayer layer;
  layer.text({0, 0, 119, 7}, "INTEGER-Eingabe");
  layer.fieldStarted(FieldKind::Whole, -32768, 32767);
  layer.painted({136, 0, 192, 8});
  layer.fieldBar({136, 0, 192, 8});
  layer.text({180, 1, 187, 8}, "4");
  layer.painted({136, 0, 192, 8});
  layer.text({172, 1, 187, 8}, "47");
  EXPECT_EQ(layer.fieldLabel(), "INTEGER-Eingabe");
  EXPECT_EQ(layer.fieldValue(), "47");
  layer.text({200, 1, 239, 8}, "Ausgabe");  // right of the field: read after it
  layer.text({0, 20, 39, 27}, "below");
  const std::vector<const LayerText*> order = layer.readingOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(layer.fieldPlace(order), 1u);
  EXPECT_TRUE(layer.takeChanged());
  EXPECT_FALSE(layer.takeChanged());
  layer.clear();
  EXPECT_TRUE(layer.readingOrder().empty());
  EXPECT_FALSE(layer.field().open);
  EXPECT_TRUE(layer.takeAnnouncements().empty());
}

}  // namespace
}  // namespace feldwerk
