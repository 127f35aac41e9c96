// The two picture views as the screen shows them. Also run with
// QT_SCALE_FACTOR=2: on a scaled desktop a picture at its own size keeps one
// picture pixel on one device pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/forms.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/testing/testing.h"

using namespace forms;

namespace {

Picture MakePicture(const QImage& image) {
  auto data = std::make_shared<PictureData>();
  data->image = image.convertToFormat(QImage::Format_RGB32);
  return Picture(std::move(data));
}

QImage Checker(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  return image;
}

class Viewer : public Form {
 public:
  Viewer() : Form({.caption = "Views", .clientWidth = 3000, .clientHeight = 3000}) {}
  PictureBox Picture1;
  Image Image1;

 protected:
  void Design() override {
    Picture1.Create(*this, 0, 0, 1500, 1500);
    Image1.Create(*this, 1500, 0, 1500, 1500);
  }
};

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { viewer.Show(); }
  void TearDown() override { Unload(viewer); }
  static QImage Shot(const Control& c) {
    return forms::testing::NativeWidget(c)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  Viewer viewer;
};

TEST_F(ViewsTest, PictureAtItsOwnSizePutsEachPixelOnOneDevicePixel) {
  const QImage picture = Checker(7, 5);
  viewer.Picture1.AutoSize(true);
  viewer.Picture1.SetPicture(MakePicture(picture));
  QWidget* view = forms::testing::NativeWidget(viewer.Picture1);
  const qreal dpr = view->devicePixelRatioF();
  EXPECT_EQ(view->size(), QSize(qCeil(7 / dpr), qCeil(5 / dpr)));
  const QImage shot = Shot(viewer.Picture1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(shot.pixel(x, y), picture.pixel(x, y)) << x << "," << y << " at dpr " << dpr;
}

TEST_F(ViewsTest, StretchFillsTheControlWithoutKeepingTheAspectRatio) {
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  viewer.Image1.Stretch(true);
  viewer.Image1.SetPicture(MakePicture(picture));
  viewer.Image1.Move(0, 0, 1500, 600);  // 100 x 40 logical pixels
  const QImage shot = Shot(viewer.Image1);
  const qreal dpr = forms::testing::NativeWidget(viewer.Image1)->devicePixelRatioF();
  EXPECT_EQ(shot.size(), QSize(100 * dpr, 40 * dpr));
  for (int y : {0, int(20 * dpr), int(40 * dpr) - 1}) {
    EXPECT_EQ(shot.pixel(2, y), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(shot.width() - 3, y), qRgb(0, 255, 0));
  }
}

TEST_F(ViewsTest, ANewPictureReplacesTheOldAndAnEmptyOneClearsTheView) {
  viewer.Picture1.AutoSize(true);
  viewer.Picture1.SetPicture(MakePicture(Checker(4, 4)));
  viewer.Picture1.SetPicture(Picture());
  EXPECT_TRUE(viewer.Picture1.GetPicture().IsEmpty());
  const QImage shot = Shot(viewer.Picture1);
  EXPECT_NE(shot.pixel(0, 0), qRgb(0, 0, 255));
}

}  // namespace
