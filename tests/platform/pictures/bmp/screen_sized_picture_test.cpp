// A bitmap larger than a few screens, as the viewer loads it: its overview
// against an area average computed here, its top left corner against the
// picture itself, whatever the encoding, and the sizes it reports; each as
// large as the screens together show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "picture_files.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"

namespace {

using bmp_test::Bytes;

constexpr int kWidth = 2000, kHeight = 1500;  // 12 MB decoded, several screens of the offscreen one

// The picture every encoding below stores: palette colours, so that an
// 8-bit file holds it exactly, with one-pixel detail that only averaging
// keeps.
std::vector<bmp_test::Rgba> Palette() {
  std::vector<bmp_test::Rgba> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                  static_cast<std::uint8_t>((i * 7) & 255)};
  return palette;
}
int IndexAt(int x, int y) { return (x % 3 == 0 ? 255 : 0) ^ ((x / 40 + y / 30) * 16 & 255); }

QImage Source() {
  const std::vector<bmp_test::Rgba> palette = Palette();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bmp_test::Rgba c = palette[IndexAt(x, y)];
      image.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  return image;
}

enum class Encoding { kBgr24, kIndexed8, kRle8 };

struct Case {
  const char* name;
  Encoding encoding;
  bool topDown;
  int storedRows;  // rows the file holds, in its own order; the rest are missing
};

// Rows in the file's order: bottom first unless top-down.
int PictureRowOf(int stored, bool topDown) { return topDown ? stored : kHeight - 1 - stored; }

Bytes Encode(const Case& c) {
  bmp_test::BitmapHeaders hd;
  hd.width = kWidth;
  hd.height = c.topDown ? -kHeight : kHeight;
  Bytes pixels;
  if (c.encoding == Encoding::kBgr24) {
    const std::vector<bmp_test::Rgba> palette = Palette();
    const std::size_t stride = bmp_test::RowBytes(kWidth, 24);
    pixels.assign(stride * c.storedRows, 0);
    for (int s = 0; s < c.storedRows; ++s)
      for (int x = 0; x < kWidth; ++x) {
        const bmp_test::Rgba p = palette[IndexAt(x, PictureRowOf(s, c.topDown))];
        std::uint8_t* at = &pixels[s * stride + 3 * x];
        at[0] = p.b, at[1] = p.g, at[2] = p.r;
      }
    return bmp_test::AssembleBitmap(hd, pixels);
  }
  hd.bits_per_pixel = 8;
  hd.palette = Palette();
  hd.clr_used = 256;
  if (c.encoding == Encoding::kIndexed8) {
    const std::size_t stride = bmp_test::RowBytes(kWidth, 8);
    pixels.assign(stride * c.storedRows, 0);
    for (int s = 0; s < c.storedRows; ++s)
      for (int x = 0; x < kWidth; ++x)
        pixels[s * stride + x] = static_cast<std::uint8_t>(IndexAt(x, PictureRowOf(s, c.topDown)));
    return bmp_test::AssembleBitmap(hd, pixels);
  }
  // RLE8: runs of one index, an end of line after each row, then the end.
  hd.compression = 1;
  for (int s = 0; s < c.storedRows; ++s) {
    const int y = PictureRowOf(s, c.topDown);
    for (int x = 0; x < kWidth;) {
      const int index = IndexAt(x, y);
      int run = 1;
      while (x + run < kWidth && run < 255 && IndexAt(x + run, y) == index) ++run;
      pixels.push_back(static_cast<std::uint8_t>(run));
      pixels.push_back(static_cast<std::uint8_t>(index));
      x += run;
    }
    pixels.insert(pixels.end(), {0, 0});
  }
  pixels.insert(pixels.end(), {0, 1});
  hd.size_image = static_cast<std::uint32_t>(pixels.size());
  return bmp_test::AssembleBitmap(hd, pixels);
}

// The source as a file holding `storedRows` of its rows shows it: the rows
// it lacks are transparent.
QImage Expected(const Case& c) {
  QImage image = Source().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int s = c.storedRows; s < kHeight; ++s)
    std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(PictureRowOf(s, c.topDown))), kWidth, 0u);
  return image;
}

// Each output pixel the average of the source pixels its area covers, by
// the share of each it covers: computed in floating point, a side at a
// time.
QImage AreaAverage(const QImage& source, QSize to) {
  auto weights = [](int from, int out) {
    std::vector<std::vector<std::pair<int, double>>> w(out);
    const double step = static_cast<double>(from) / out;
    for (int j = 0; j < out; ++j) {
      const double a = j * step, b = (j + 1) * step;
      for (int i = static_cast<int>(a); i < from && i < b; ++i)
        w[j].push_back({i, (std::min<double>(b, i + 1) - std::max<double>(a, i)) / step});
    }
    return w;
  };
  const auto across = weights(source.width(), to.width()), down = weights(source.height(), to.height());
  std::vector<double> rows(static_cast<std::size_t>(source.height()) * to.width() * 4);
  for (int y = 0; y < source.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < to.width(); ++x)
      for (const auto& [i, w] : across[x])
        for (int k = 0; k < 4; ++k)
          rows[(static_cast<std::size_t>(y) * to.width() + x) * 4 + k] += w * ((line[i] >> (8 * k)) & 255);
  }
  QImage out(to, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < to.height(); ++y)
    for (int x = 0; x < to.width(); ++x) {
      QRgb pixel = 0;
      for (int k = 0; k < 4; ++k) {
        double sum = 0;
        for (const auto& [i, w] : down[y]) sum += w * rows[(static_cast<std::size_t>(i) * to.width() + x) * 4 + k];
        pixel |= static_cast<QRgb>(std::lround(sum)) << (8 * k);
      }
      reinterpret_cast<QRgb*>(out.scanLine(y))[x] = pixel;
    }
  return out;
}

int WorstDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return worst;
}

QSize LargestScreen() {
  QSize largest;
  for (const QScreen* s : QGuiApplication::screens())
    largest = largest.expandedTo((QSizeF(s->geometry().size()) * s->devicePixelRatio()).toSize());
  return largest;
}

// What a window spanning every screen shows: the rectangle around them all,
// in device pixels (the screens here are side by side, of one density).
QSize Desktop() {
  QRect around;
  for (const QScreen* s : QGuiApplication::screens()) around |= s->geometry();
  return (QSizeF(around.size()) * QGuiApplication::screens().front()->devicePixelRatio()).toSize();
}

using bmp_test::ErrorOf;

class ScreenSizedPicture : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { qputenv("PIXMORA_WHOLE_PICTURE_MB", "1"); }
  void TearDown() override { qunsetenv("PIXMORA_WHOLE_PICTURE_MB"); }
  QTemporaryDir dir_;
};

TEST_P(ScreenSizedPicture, KeepsTheOverviewAndTheCornerOfTheScreensSize) {
  const Case& c = GetParam();
  const std::string path = bmp_test::Save(dir_, std::string(c.name) + ".bmp", Encode(c));
  const forms::Picture picture = forms::LoadPicture(path);
  EXPECT_EQ(picture.PixelWidth(), kWidth);
  EXPECT_EQ(picture.PixelHeight(), kHeight);
  const forms::PictureData& data = *picture.data();
  const QSize kept = Desktop().boundedTo(QSize(kWidth, kHeight));
  ASSERT_TRUE(data.image.isNull()) << "not kept whole";
  ASSERT_EQ(data.overview.size(), kept);
  ASSERT_EQ(data.corner.size(), kept);
  EXPECT_EQ(data.corner.format(), c.storedRows == kHeight ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);

  const QImage expected = Expected(c);
  EXPECT_EQ(bmp_test::PixelsOf(data.corner.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
            bmp_test::PixelsOf(expected.copy(QRect(QPoint(0, 0), kept))));
  EXPECT_LE(
      WorstDifference(data.overview.convertToFormat(QImage::Format_ARGB32_Premultiplied), AreaAverage(expected, kept)),
      1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ScreenSizedPicture,
                         testing::Values(Case{"Bgr24BottomUp", Encoding::kBgr24, false, kHeight},
                                         Case{"Bgr24TopDown", Encoding::kBgr24, true, kHeight},
                                         Case{"Indexed8", Encoding::kIndexed8, false, kHeight},
                                         Case{"Rle8", Encoding::kRle8, false, kHeight},
                                         Case{"Bgr24CutShortBottomUp", Encoding::kBgr24, false, 1000},
                                         Case{"Bgr24CutShortTopDown", Encoding::kBgr24, true, 1000},
                                         Case{"Rle8CutShort", Encoding::kRle8, false, 1000}),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

TEST_F(ScreenSizedPicture, SmallPicturesAreKeptWhole) {
  const Case c{"small", Encoding::kBgr24, false, kHeight};
  const std::string path = bmp_test::Save(dir_, "small.bmp", Encode(c));
  qputenv("PIXMORA_WHOLE_PICTURE_MB", "64");
  const forms::Picture picture = forms::LoadPicture(path);
  EXPECT_EQ(picture.data()->image.size(), QSize(kWidth, kHeight));
  EXPECT_TRUE(picture.data()->overview.isNull());
}

// What is kept is held against the memory limit, not the picture: a
// bitmap the format allows shows however large it is, in a file however
// short, unless what it keeps is over the limit or it is compressed and so
// large that decoding it would take the time of many pictures.
TEST_F(ScreenSizedPicture, TheMemoryLimitHoldsWhatIsKept) {
  auto declare = [&](const char* name, std::int32_t width, std::int32_t height, std::uint32_t compression,
                     std::int64_t fileBytes) {
    bmp_test::BitmapHeaders hd;
    hd.width = width;
    hd.height = height;
    hd.compression = compression;
    if (compression == 1) {
      hd.bits_per_pixel = 8;
      hd.palette = Palette();
      hd.clr_used = 256;
    }
    std::string path = bmp_test::Save(dir_, name, bmp_test::AssembleBitmap(hd, Bytes(16, 0x80)));
    if (fileBytes > 0) {
      EXPECT_EQ(::truncate(path.c_str(), fileBytes), 0);  // sparse: reads as zeros
    }
    return path;
  };
  struct Row {
    const char* what;
    std::string path;
    const char* limitMb;
    int error;
  } rows[] = {
      {"18000 x 16000, 24-bit, whole file (over today's limit)",
       declare("wide.bmp", 18000, 16000, 0, 54 + std::int64_t{18000} * 3 * 16000), nullptr, 0},
      {"2000000 x 2000000 declared by a tiny file", declare("tiny.bmp", 2000000, 2000000, 0, 0), nullptr, 0},
      {"kept copies over a lowered limit", declare("kept.bmp", 3000, 3000, 0, 0), "1", forms::kErrOutOfMemory},
      {"compressed, far over the limit", declare("rle.bmp", 100000, 100000, 1, 0), nullptr, forms::kErrOutOfMemory},
      // A row is decoded whole, for the overview averages all of it.
      {"rows of 32 MB within a 64 MB limit", declare("wide-rows.bmp", 8000000, 2, 0, 0), "64", 0},
      {"rows of 80 MB over a 64 MB limit", declare("wider-rows.bmp", 20000000, 2, 0, 0), "64", forms::kErrOutOfMemory},
  };
  for (const Row& r : rows) {
    if (r.limitMb) qputenv("PIXMORA_PICTURE_MEMORY_MB", r.limitMb);
    EXPECT_EQ(ErrorOf(r.path), r.error) << r.what;
    qunsetenv("PIXMORA_PICTURE_MEMORY_MB");
  }
  const forms::Picture wide = forms::LoadPicture(rows[0].path);
  EXPECT_EQ(wide.PixelWidth(), 18000);
  EXPECT_EQ(wide.PixelHeight(), 16000);
  // At most four screens' worth, however many there are.
  EXPECT_LE(wide.data()->keptBytes(), std::size_t{16} * LargestScreen().width() * LargestScreen().height());
  EXPECT_EQ(wide.data()->overview.pixel(0, 0), qRgb(0, 0, 0));
}

// A profile brings the pixels to the display's colours before they are
// averaged, and the corner's too: in linear light, grey 128 is sRGB 188,
// so columns of it beside black average to half of 188, where averaging
// first and converting the average would give the sRGB of linear 64, 137.
TEST_F(ScreenSizedPicture, ThePictureIsConvertedBeforeItIsAveraged) {
  bmp_test::BitmapHeaders hd = bmp_test::WithLinearLightProfile({});
  hd.width = kWidth;
  hd.height = kHeight;
  const std::size_t stride = bmp_test::RowBytes(kWidth, 24);
  Bytes pixels(stride * kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; x += 2) std::fill_n(&pixels[y * stride + 3 * x], 3, 128);
  const forms::Picture picture =
      forms::LoadPicture(bmp_test::Save(dir_, "profile.bmp", bmp_test::AssembleBitmap(hd, pixels)));
  const forms::PictureData& data = *picture.data();
  ASSERT_TRUE(data.image.isNull()) << "not kept whole";
  EXPECT_NEAR(data.corner.pixelColor(0, 0).red(), 188, 2);
  EXPECT_EQ(data.corner.pixelColor(1, 0).red(), 0);
  // Each overview pixel takes two and a half columns: their mean over a row.
  double sum = 0;
  for (int x = 0; x < data.overview.width(); ++x) sum += data.overview.pixelColor(x, 0).green();
  EXPECT_NEAR(sum / data.overview.width(), 94, 2);
}

// An embedded JPEG stream's overview is the area average of the picture
// it decodes to, one-pixel lines and all, and its corner that picture's;
// only where the whole would not fit in the limit beside them does the
// reader's own scaled decoding make them. An embedded PNG can only be read
// whole, and is held against the limit whole.
TEST_F(ScreenSizedPicture, EmbeddedStreams) {
  QImage drawn(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      drawn.setPixel(x, y, x % 9 == 0 ? qRgb(0, 0, 0) : qRgb(x * 255 / kWidth, y * 255 / kHeight, 128));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(drawn.save(&buffer, "jpeg", 95));
  const QImage decoded = QImage::fromData(jpeg, "jpeg").convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto embed = [&](const char* name, const QByteArray& stream, std::uint32_t compression) {
    bmp_test::BitmapHeaders hd;
    hd.width = kWidth;
    hd.height = kHeight;
    hd.bits_per_pixel = 0;
    hd.compression = compression;
    hd.size_image = static_cast<std::uint32_t>(stream.size());
    return bmp_test::Save(dir_, name, bmp_test::AssembleBitmap(hd, Bytes(stream.begin(), stream.end())));
  };
  const std::string embeddedJpeg = embed("jpeg.bmp", jpeg, 4);
  const QSize kept = Desktop().boundedTo(QSize(kWidth, kHeight));
  const QImage decodedCorner = decoded.copy(QRect(QPoint(0, 0), kept));
  for (const char* limitMb : {"1024", "12"}) {
    SCOPED_TRACE(limitMb);
    qputenv("PIXMORA_PICTURE_MEMORY_MB", limitMb);
    const forms::Picture picture = forms::LoadPicture(embeddedJpeg);
    EXPECT_EQ(picture.PixelWidth(), kWidth);
    EXPECT_EQ(picture.PixelHeight(), kHeight);
    ASSERT_TRUE(picture.data()->image.isNull());
    ASSERT_EQ(picture.data()->corner.size(), kept);
    ASSERT_EQ(picture.data()->overview.size(), kept);
    const QImage corner = picture.data()->corner.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage overview = picture.data()->overview.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (std::strcmp(limitMb, "12") == 0) {
      EXPECT_LE(WorstDifference(corner, decodedCorner), 6);
    } else {
      EXPECT_EQ(bmp_test::PixelsOf(corner), bmp_test::PixelsOf(decodedCorner));
      EXPECT_LE(WorstDifference(overview, AreaAverage(decoded, kept)), 1);
    }
  }
  qunsetenv("PIXMORA_PICTURE_MEMORY_MB");

  const Bytes png = bmp_test::PngDeclaring(3000, 3000);  // 36 MB decoded
  const std::string embeddedPng =
      embed("png.bmp", QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())), 5);
  qputenv("PIXMORA_PICTURE_MEMORY_MB", "16");
  EXPECT_EQ(ErrorOf(embeddedPng), forms::kErrOutOfMemory);
  qunsetenv("PIXMORA_PICTURE_MEMORY_MB");
}

}  // namespace
