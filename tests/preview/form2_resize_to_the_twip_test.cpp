// The layout pass to the twip: slots and buttons on client sizes that are
// no whole number of pixels at 96 DPI, and where a half rounds to even.
#include <QFile>
#include <QTemporaryDir>

#include "preview/preview_fixture.h"

namespace {

// The sizes are in twips that are no whole number of pixels at 96 DPI
// (620 twips are 41.3 pixels). On a screen of 1440 DPI one pixel is one
// twip. The shared test main makes the application after static
// initialisation, so the offscreen screen is chosen here.
const bool kOneTwipPerPixel = [] {
  static QTemporaryDir dir;
  const QString config = dir.filePath("screen.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(R"({"screens": [{"name": "twips", "x": 0, "y": 0, "width": 8000, "height": 4000,
                 "logicalDpi": 1440, "logicalBaseDpi": 1440, "dpr": 1}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
  return true;
}();

using namespace pixmora;
using namespace pixmora_test;

struct Layout {
  const char* name;
  int scaleWidth, scaleHeight;  // twips
  int slotWidth, slotHeight;
  int buttonsTop, nextLeft, previousLeft;
  std::array<int, 5> columnLefts;
  int bottomRowTop;
};

class TwipLayoutTest : public PreviewTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(TwipLayoutTest, PlacesSlotsAndButtons) {
  ASSERT_TRUE(kOneTwipPerPixel);
  ASSERT_FLOAT_EQ(forms::Screen.TwipsPerPixelX(), 1.0f);
  const Layout row = GetParam();
  OpenPreview(MakeBitmaps(10));
  ResizeClient(row.scaleWidth, row.scaleHeight);
  ASSERT_FLOAT_EQ(Form2.ScaleWidth(), row.scaleWidth);
  ASSERT_FLOAT_EQ(Form2.ScaleHeight(), row.scaleHeight);

  EXPECT_FLOAT_EQ(Form2.Command1(0).Top(), row.buttonsTop);
  EXPECT_FLOAT_EQ(Form2.Command1(1).Top(), row.buttonsTop);
  EXPECT_FLOAT_EQ(Form2.Command1(0).Left(), row.nextLeft);
  EXPECT_FLOAT_EQ(Form2.Command1(1).Left(), row.previousLeft);
  EXPECT_FLOAT_EQ(Form2.Command1(0).Width(), 1095);
  EXPECT_FLOAT_EQ(Form2.Command1(0).Height(), 255);
  for (int i = 0; i <= 9; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    EXPECT_FLOAT_EQ(Form2.Image1(i).Width(), row.slotWidth);
    EXPECT_FLOAT_EQ(Form2.Image1(i).Height(), row.slotHeight);
    EXPECT_FLOAT_EQ(Form2.Image1(i).Left(), row.columnLefts[i % 5]);
    EXPECT_FLOAT_EQ(Form2.Image1(i).Top(), i <= 4 ? 20 : row.bottomRowTop);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ClientAreas, TwipLayoutTest,
    ::testing::Values(
        // h = 82.5 rounds to the even 82; the buttons end 21 twips above the bottom.
        Layout{"Small620x500", 620, 500, 100, 82, 224, 380, 500, {20, 140, 260, 380, 500}, 122},
        // h = 83.5 rounds to the even 84, not 83.
        Layout{"Small620x502", 620, 502, 100, 84, 228, 380, 500, {20, 140, 260, 380, 500}, 124},
        Layout{"Width600", 600, 500, 96, 82, 224, 368, 484, {20, 136, 252, 368, 484}, 122},
        // The design size: h = 1017.5 rounds up to the even 1018.
        Layout{"DesignSize6135x2370", 6135, 2370, 1203, 1018, 2096, 3689, 4912, {20, 1243, 2466, 3689, 4912}, 1058}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
