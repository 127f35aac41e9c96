// Small bitmaps read straight into their thumbnails: what comes out is the
// area average of every source pixel, as reducing the whole decoded picture
// gives it, for the pixel formats a bitmap stores, with alpha, odd sizes and
// either row order; a picture that fits comes out as decoded.
#include "platform/pictures/internal/thumbnail_bitmap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/pictures/internal/picture_file.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/picture.h"

namespace {

// A bitmap with a V4 header and bit fields: `bits` 16 or 32 per pixel,
// each pixel given as 0xAARRGGBB (not premultiplied) by `colour`.
QByteArray Bitfields(int width, int height, int bits, bool topDown, const std::function<QRgb(int, int)>& colour) {
  const bool wide = bits == 32;
  const quint32 masks[4] = {wide ? 0x00ff0000u : 0xf800u, wide ? 0x0000ff00u : 0x07e0u, wide ? 0x000000ffu : 0x001fu,
                            wide ? 0xff000000u : 0u};
  const int rowBytes = (width * bits / 8 + 3) & ~3;
  QByteArray b;
  auto le = [&](quint32 v, int n) {
    for (int i = 0; i < n; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const quint32 offset = 14 + 108;
  b.append("BM");
  le(offset + rowBytes * height, 4);
  le(0, 4);
  le(offset, 4);
  le(108, 4);
  le(static_cast<quint32>(width), 4);
  le(static_cast<quint32>(topDown ? -height : height), 4);
  le(1, 2);
  le(static_cast<quint32>(bits), 2);
  le(3, 4);  // bit fields
  le(static_cast<quint32>(rowBytes * height), 4);
  for (int i = 0; i < 4; ++i) le(0, 4);
  for (const quint32 m : masks) le(m, 4);
  le(0x73524742, 4);  // sRGB
  for (int i = 0; i < 12; ++i) le(0, 4);
  for (int row = 0; row < height; ++row) {
    const int y = topDown ? row : height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const QRgb c = colour(x, y);
      if (wide)
        le(c, 4);
      else
        le((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3, 2);
    }
    for (int p = width * bits / 8; p < rowBytes; ++p) b.append('\0');
  }
  return b;
}

struct Case {
  const char* name;
  int width, height;
  int bits;  // 8 (palette), 16, 24 or 32 (with alpha)
  bool topDown;
  int maxWidth, maxHeight;
};

class ThumbnailBitmapTest : public ::testing::TestWithParam<Case> {
 protected:
  QTemporaryDir dir;
};

// Irregular colours, so that every weight of every span shows.
QRgb Colour(int x, int y, bool alpha) {
  const std::uint32_t h = static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
  return qRgba(static_cast<int>(h >> 24), static_cast<int>(h >> 16 & 255), (x * 3 + y) & 255,
               alpha ? static_cast<int>(h >> 8 & 255) : 255);
}

// The case's bitmap, each pixel `colour(x, y)` (its alpha kept only in 32
// bits).
std::string Write(const QString& path, const Case& c, const std::function<QRgb(int, int)>& colour) {
  if (c.bits == 16 || c.bits == 32) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bitfields(c.width, c.height, c.bits, c.topDown, colour));
  } else {
    QImage image(c.width, c.height, QImage::Format_RGB32);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) image.setPixel(x, y, colour(x, y) | 0xff000000u);
    if (c.bits == 8) image = image.convertToFormat(QImage::Format_Indexed8);
    EXPECT_TRUE(image.save(path, "BMP"));
  }
  return path.toStdString();
}

TEST_P(ThumbnailBitmapTest, GivesTheAreaAverageOfTheDecodedPicture) {
  const Case c = GetParam();
  const std::string path = Write(dir.filePath("p.bmp"), c, [&](int x, int y) { return Colour(x, y, c.bits == 32); });
  const QImage full = forms::LoadPicture(path).data()->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const forms::PictureFile file(path);
  const std::optional<QImage> got =
      forms::ReadBitmapReduced(file, forms::PlanBitmapThumbnail(file, QSize(c.maxWidth, c.maxHeight)));
  ASSERT_TRUE(got.has_value());
  // Sides up to twice the slot's are kept: the slot's smooth drawing
  // takes them in whole.
  const QSize size(c.width > 2 * c.maxWidth ? c.maxWidth : c.width,
                   c.height > 2 * c.maxHeight ? c.maxHeight : c.height);
  ASSERT_EQ(got->size(), size);
  EXPECT_EQ(got->hasAlphaChannel(), c.bits == 32);
  const QImage reduced = got->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (size == full.size()) {
    EXPECT_EQ(reduced, full) << "a picture that fits is kept as decoded";
    return;
  }
  // What today's scaler makes of the whole decoded picture, and the exact
  // average of the area each pixel covers.
  const QImage scaled = full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto overlap = [](int from, int to, int j, int p) {
    const double start = static_cast<double>(j) * from / to, end = static_cast<double>(j + 1) * from / to;
    return std::max(0.0, std::min<double>(end, p + 1) - std::max<double>(start, p));
  };
  double worstExact = 0;
  int worstScaled = 0;
  for (int oy = 0; oy < size.height(); ++oy)
    for (int ox = 0; ox < size.width(); ++ox) {
      double sums[4] = {0, 0, 0, 0}, area = 0;
      const int y0 = oy * c.height / size.height(), y1 = ((oy + 1) * c.height + size.height() - 1) / size.height();
      const int x0 = ox * c.width / size.width(), x1 = ((ox + 1) * c.width + size.width() - 1) / size.width();
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const double w = overlap(c.height, size.height(), oy, y) * overlap(c.width, size.width(), ox, x);
          const QRgb p = full.pixel(x, y);
          sums[0] += w * qBlue(p), sums[1] += w * qGreen(p), sums[2] += w * qRed(p), sums[3] += w * qAlpha(p);
          area += w;
        }
      const QRgb r = reduced.pixel(ox, oy), s = scaled.pixel(ox, oy);
      const int channels[4] = {qBlue(r), qGreen(r), qRed(r), qAlpha(r)};
      for (int k = 0; k < 4; ++k) worstExact = std::max(worstExact, std::abs(channels[k] - sums[k] / area));
      worstScaled = std::max({worstScaled, std::abs(qRed(r) - qRed(s)), std::abs(qGreen(r) - qGreen(s)),
                              std::abs(qBlue(r) - qBlue(s)), std::abs(qAlpha(r) - qAlpha(s))});
    }
  // Partly covered pixels count by their share in 1/256 of a pixel, which
  // moves a level by up to three quarters before the rounding.
  EXPECT_LE(worstExact, 1.5) << "the exact average";
  EXPECT_LE(worstScaled, 2) << "what reducing the decoded picture gives";
}

// A flat colour is its own average: however the sides divide, every
// reduced pixel is exactly the decoded picture's colour.
TEST_P(ThumbnailBitmapTest, AFlatColourComesOutExactly) {
  const Case c = GetParam();
  const QRgb colour = qRgba(201, 99, 54, c.bits == 32 ? 77 : 255);
  const std::string path = Write(dir.filePath("flat.bmp"), c, [&](int, int) { return colour; });
  const QImage full = forms::LoadPicture(path).data()->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const forms::PictureFile file(path);
  const std::optional<QImage> got =
      forms::ReadBitmapReduced(file, forms::PlanBitmapThumbnail(file, QSize(c.maxWidth, c.maxHeight)));
  ASSERT_TRUE(got.has_value());
  const QImage reduced = got->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QRgb decoded = full.pixel(0, 0);
  int off = 0;
  for (int y = 0; y < reduced.height(); ++y)
    for (int x = 0; x < reduced.width(); ++x) off += reduced.pixel(x, y) != decoded;
  EXPECT_EQ(off, 0) << "pixels other than " << std::hex << decoded << " of " << std::dec << reduced.width() << "x"
                    << reduced.height();
}

INSTANTIATE_TEST_SUITE_P(Formats, ThumbnailBitmapTest,
                         ::testing::Values(Case{"Bgr24OnlyAcross", 640, 480, 24, false, 300, 540},
                                           Case{"Bgr24BothOdd", 333, 777, 24, false, 160, 300},
                                           Case{"Bgr24TopDownOnlyDown", 301, 999, 24, true, 384, 400},
                                           Case{"Palette8", 401, 203, 8, false, 150, 200},
                                           Case{"Masked16", 171, 601, 16, false, 100, 260},
                                           Case{"Bgra32Alpha", 250, 350, 32, false, 120, 300},
                                           Case{"Bgra32AlphaTopDownAcrossOnly", 999, 7, 32, true, 96, 540},
                                           Case{"Bgra32AlphaFits", 150, 100, 32, false, 384, 540},
                                           Case{"Bgr24Fits", 37, 11, 24, true, 384, 540},
                                           Case{"Bgr24OnePixelWide", 1, 700, 24, false, 384, 300},
                                           Case{"Bgr24UpToTwiceTheSlotKept", 640, 480, 24, false, 384, 540}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
