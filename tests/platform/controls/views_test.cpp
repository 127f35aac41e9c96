// The two picture views as the screen shows them. Also run with
// QT_SCALE_FACTOR=2: on a scaled desktop a picture at its own size keeps one
// picture pixel on one device pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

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

// Grey levels of a shot, and how far they spread.
double Deviation(const std::vector<double>& levels) {
  double mean = 0, squares = 0;
  for (double v : levels) mean += v;
  mean /= static_cast<double>(levels.size());
  for (double v : levels) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(levels.size()));
}

// One white column in three on black, stretched into far fewer device
// pixels: each shows the average of the columns it covers, whose spread is
// small, not the full-contrast stripes that sampling them would give.
TEST_F(ViewsTest, StretchAveragesThePixelsEachDevicePixelCovers) {
  constexpr int kWidth = 1000, kHeight = 30;
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, x % 3 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  viewer.Image1.Stretch(true);
  viewer.Image1.SetPicture(MakePicture(picture));
  viewer.Image1.Move(0, 0, 1500, 600);  // 100 x 40 logical pixels
  const QImage shot = Shot(viewer.Image1);
  const int device = shot.width();
  std::vector<double> shown, average;
  for (int x = 0; x < device; ++x) {
    // The share of white in [x, x + 1) of the device row, in picture columns.
    const double from = static_cast<double>(x) * kWidth / device, to = static_cast<double>(x + 1) * kWidth / device;
    double white = 0;
    for (int column = static_cast<int>(from); column < to; ++column)
      if (column % 3 == 0) white += std::min<double>(to, column + 1) - std::max<double>(from, column);
    average.push_back(255 * white / (to - from));
    for (int y : {0, shot.height() / 2, shot.height() - 1}) shown.push_back(qGray(shot.pixel(x, y)));
    EXPECT_NEAR(qGray(shot.pixel(x, shot.height() / 2)), average.back(), 2) << "column " << x;
  }
  EXPECT_NEAR(Deviation(shown), Deviation(average), 10);
}

// A picture too large to keep whole: the view at its own size draws its
// corner and takes the whole picture's size; the stretched view draws its
// overview over the whole control.
TEST_F(ViewsTest, APictureKeptAsOverviewAndCornerShowsEachInItsView) {
  auto data = std::make_shared<PictureData>();
  data->wholeSize = QSize(5000, 4000);
  data->corner = Checker(60, 50);
  data->overview = QImage(100, 40, QImage::Format_RGB32);
  data->overview.fill(qRgb(10, 200, 30));
  const Picture picture(std::move(data));
  EXPECT_EQ(picture.PixelWidth(), 5000);
  EXPECT_EQ(picture.PixelHeight(), 4000);

  viewer.Picture1.AutoSize(true);
  viewer.Picture1.SetPicture(picture);
  QWidget* view = forms::testing::NativeWidget(viewer.Picture1);
  const qreal dpr = view->devicePixelRatioF();
  EXPECT_EQ(view->size(), QSize(qCeil(5000 / dpr), qCeil(4000 / dpr)));
  const QImage corner = forms::testing::NativeWidget(viewer.Picture1)
                            ->grab(QRect(0, 0, qCeil(60 / dpr), qCeil(50 / dpr)))
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(corner.pixel(x, y), Checker(60, 50).pixel(x, y)) << x << "," << y;

  viewer.Image1.Stretch(true);
  viewer.Image1.SetPicture(picture);
  viewer.Image1.Move(0, 0, 1500, 600);
  const QImage shot = Shot(viewer.Image1);
  for (int y : {0, shot.height() / 2, shot.height() - 1})
    for (int x : {0, shot.width() / 2, shot.width() - 1}) EXPECT_EQ(shot.pixel(x, y), qRgb(10, 200, 30));
}

TEST_F(ViewsTest, ANewPictureReplacesTheOldAndAnEmptyOneClearsTheView) {
  viewer.Picture1.AutoSize(true);
  viewer.Picture1.SetPicture(MakePicture(Checker(4, 4)));
  viewer.Picture1.SetPicture(Picture());
  EXPECT_TRUE(viewer.Picture1.GetPicture().IsEmpty());
  const QImage shot = Shot(viewer.Picture1);
  EXPECT_NE(shot.pixel(0, 0), qRgb(0, 0, 255));
}

QImage Filled(QRgb colour) {
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Every pixel its own random colour, the same on every run.
QImage Noise() {
  QImage image(60, 40, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
  return image;
}

struct FocusMarkRow {
  const char* name;
  std::function<Picture(const QString& folder)> picture;
};
void PrintTo(const FocusMarkRow& row, std::ostream* out) { *out << row.name; }

class FocusMarkTest : public ViewsTest, public ::testing::WithParamInterface<FocusMarkRow> {};

// The focused picture gets a frame of the highlight colour at least two
// device pixels wide, with a line of the highlighted-text colour inside it,
// whatever the picture: on white, on black, on noise, and on the
// placeholder of a file that could not be read.
TEST_P(FocusMarkTest, TheFocusedPictureIsFramedInTheHighlightColour) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  viewer.Image1.Stretch(true);
  viewer.Image1.SetPicture(GetParam().picture(folder.path()));
  viewer.Image1.OnClick([] {});
  QWidget* view = forms::testing::NativeWidget(viewer.Image1);
  ASSERT_NE(view->focusPolicy(), Qt::NoFocus);
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
  const QImage unfocused = Shot(viewer.Image1);
  view->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(view->hasFocus());
  const QImage shot = Shot(viewer.Image1);
  const QRgb frame = view->palette().color(QPalette::Highlight).rgb();
  const QRgb inner = view->palette().color(QPalette::HighlightedText).rgb();
  const int dpr = static_cast<int>(view->devicePixelRatioF());
  const int w = shot.width(), h = shot.height();
  // Ring d (0 the outermost) in device pixels: its four corners and edge middles.
  auto ring = [&](int d) {
    return std::vector<QRgb>{shot.pixel(d, d),
                             shot.pixel(w / 2, d),
                             shot.pixel(w - 1 - d, d),
                             shot.pixel(d, h / 2),
                             shot.pixel(w - 1 - d, h / 2),
                             shot.pixel(d, h - 1 - d),
                             shot.pixel(w / 2, h - 1 - d),
                             shot.pixel(w - 1 - d, h - 1 - d)};
  };
  for (int d = 0; d < 2 * dpr; ++d)
    for (QRgb p : ring(d)) EXPECT_EQ(p, frame) << "ring " << d;
  for (int d = 2 * dpr; d < 3 * dpr; ++d)
    for (QRgb p : ring(d)) EXPECT_EQ(p, inner) << "ring " << d;
  EXPECT_EQ(shot.pixel(w / 2, h / 2), unfocused.pixel(w / 2, h / 2)) << "the picture itself is not veiled";
  EXPECT_NE(unfocused.pixel(w / 2, 0), frame) << "no mark without the focus";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FocusMarkTest,
    ::testing::Values(FocusMarkRow{"White", [](const QString&) { return MakePicture(Filled(qRgb(255, 255, 255))); }},
                      FocusMarkRow{"Black", [](const QString&) { return MakePicture(Filled(qRgb(0, 0, 0))); }},
                      FocusMarkRow{"Noise", [](const QString&) { return MakePicture(Noise()); }},
                      FocusMarkRow{"UnreadableFile",
                                   [](const QString& folder) {
                                     const std::string path = folder.toStdString() + "/not-a-bitmap.bmp";
                                     std::ofstream(path) << "not a bitmap";
                                     return LoadThumbnail(path);
                                   }}),
    [](const ::testing::TestParamInfo<FocusMarkRow>& row) { return std::string(row.param.name); });

}  // namespace
