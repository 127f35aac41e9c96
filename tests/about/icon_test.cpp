// The program's icon: the 32-pixel picture the About box shows stays 16-colour
// pixel art, and the large sizes are drawn for their size, not that picture
// blown up into blocks.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>
#include <cmath>

#include "platform/forms.h"
#include "platform/pictures/icon_picture.h"
#include "platform/testing/testing.h"

namespace {

const QString kIcons = QStringLiteral(PIXMORA_ICON_DIR);

QImage Icon(int size) { return QImage(kIcons + QStringLiteral("/pixmora-%1.png").arg(size)); }

QSet<QRgb> Colours(const QImage& image) {
  QSet<QRgb> colours;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) colours.insert(argb.pixel(x, y));
  return colours;
}

TEST(ProgramIcon, TheAboutBoxPictureIsSixteenColourPixelArt) {
  const QImage icon = Icon(32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  EXPECT_LE(Colours(icon).size(), 16);
}

TEST(ProgramIcon, LargeSizesHaveSmoothEdgesNotBlocks) {
  const QImage small = Icon(32).convertToFormat(QImage::Format_ARGB32);
  for (const int size : {48, 64, 128, 256}) {
    const QImage icon = Icon(size).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(size, size)) << size;
    // The round top of the opening is smoothed: colours between the
    // drawing's sixteen, which a picture scaled by whole pixels never has.
    EXPECT_GT(Colours(icon).size(), 32) << size;
    // And it is the same drawing: away from the edges, it matches the
    // 32-pixel picture where that has a flat area.
    const QPoint insideRedTile(8 * size / 32, 6 * size / 32), insideBox(6 * size / 32, 20 * size / 32);
    for (const QPoint at : {insideRedTile, insideBox})
      EXPECT_EQ(icon.pixel(at), small.pixel(at * 32 / size)) << size << " at " << at.x() << "," << at.y();
  }
}

// Also run with the screen scaled to twice the size: the icon keeps its 32
// logical pixels in a view, each drawn as a block of device pixels.
class IconWindow : public forms::Form {
 public:
  IconWindow() : Form({.caption = "Icon", .clientWidth = 1500, .clientHeight = 1500}) {}
  forms::PictureBox picIcon;

 protected:
  void Design() override {
    picIcon.Create(*this, 0, 0, 540, 540);
    picIcon.SetPicture(forms::ProgramIconPicture());
    picIcon.AutoSize(true);
  }
};

TEST(ProgramIcon, AViewDrawsItAtTheScreensScaleWithoutSmoothing) {
  IconWindow window;
  window.Show();
  QWidget* view = forms::testing::NativeWidget(window.picIcon);
  EXPECT_EQ(view->size(), QSize(32, 32));
  const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const qreal scale = shot.devicePixelRatio();
  ASSERT_EQ(shot.width(), std::lround(32 * scale));
  const QImage drawn = Icon(32).convertToFormat(QImage::Format_ARGB32);
  const QColor background = view->palette().window().color();
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor own = drawn.pixelColor(static_cast<int>(x / scale), static_cast<int>(y / scale));
      ASSERT_EQ(shot.pixelColor(x, y), own.alpha() == 0 ? background : own)
          << "at " << x << "," << y << " (scale " << scale << ")";
    }
  forms::Unload(window);
}

}  // namespace
