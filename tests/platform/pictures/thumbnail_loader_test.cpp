// Thumbnails: a page's files read side by side give what reading them one
// after another gives, reduced by averaging to what a slot can show on this
// screen; a file that cannot be read gives the placeholder, which carries
// the error reading it raised; and a thumbnail let go before its read began
// is never read.
#include "platform/pictures/thumbnail_loader.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loading/form1_fixture.h"
#include "platform/pictures/internal/load_picture_file.h"
#include "platform/pictures/internal/worker_pool.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"
#include "platform/testing/thumbnail_testing.h"

namespace {

using namespace pixmora_test;

// What a thumbnail gives once looked at: its picture, or the number of the
// error its read raised, the picture then being the plain grey placeholder.
struct Outcome {
  std::optional<QImage> image;
  int error = 0;
};

Outcome Look(const forms::Picture& thumbnail) {
  const std::shared_ptr<const forms::PictureData>& data = thumbnail.data();
  if (!data) return {};
  if (!data->failure) return {data->image, 0};
  EXPECT_EQ(data->image.size(), QSize(8, 8));
  EXPECT_EQ(data->image.pixelColor(0, 0), QColor(0xc8, 0xc8, 0xc8));
  try {
    std::rethrow_exception(data->failure);
  } catch (...) {
    return {std::nullopt, forms::CurrentError().Number()};
  }
}

// What LoadPicture raises for `path`; 0 when it reads it.
int LoadPictureError(const std::string& path) {
  try {
    forms::LoadPicture(path);
    return 0;
  } catch (...) {
    return forms::CurrentError().Number();
  }
}

// Every kept thread held in a job of its own until Release, so that the
// thumbnails asked meanwhile stay queued.
class HeldWorkers {
 public:
  HeldWorkers() {
    for (unsigned i = 0; i < forms::WorkerCount(); ++i) forms::PostToWorkers([gate = gate_] { gate->wait(); });
  }
  ~HeldWorkers() {
    Release();
    WaitUntilIdle();
  }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  void Release() {
    if (!released_) gate_->count_down();
    released_ = true;
  }

  // The threads take their jobs in the order given: once every one of them
  // is in one of these, every job given before has ended.
  static void WaitUntilIdle() {
    const unsigned threads = forms::WorkerCount();
    auto met = std::make_shared<std::latch>(threads + 1);
    for (unsigned i = 0; i < threads; ++i) forms::PostToWorkers([met] { met->arrive_and_wait(); });
    met->arrive_and_wait();
  }

 private:
  std::shared_ptr<std::latch> gate_ = std::make_shared<std::latch>(1);
  bool released_ = false;
};

class ThumbnailLoaderTest : public ::testing::Test {
 protected:
  std::string Path(const QString& name) const { return dir.filePath(name).toStdString(); }
  // Columns of one-pixel stripes, black and white in turn, `width` x `height`.
  std::string WriteStripes(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) image.setPixel(x, y, x % 2 ? 0xffffffu : 0xff000000u);
    EXPECT_TRUE(image.save(dir.filePath(name), "BMP"));
    return Path(name);
  }
  QTemporaryDir dir;
};

// The same paths asked one after another and looked at after, and each
// looked at as soon as it is asked; both give what LoadPicture gives, reduced.
TEST_F(ThumbnailLoaderTest, ReadingTogetherGivesWhatReadingOneAfterAnotherGives) {
  const int large = forms::ThumbnailMaxWidth() * 3;
  std::vector<std::string> page;
  for (int k = 1; k <= 4; ++k) {
    WriteBmp24(dir.filePath(QString("small%1.bmp").arg(k)), k, 3, 0x102030u * k);
    page.push_back(Path(QString("small%1.bmp").arg(k)));
  }
  page.push_back(WriteStripes("large.bmp", large, 40));
  WriteText(dir.filePath("damaged.bmp"), "BM and then nothing a picture needs");
  page.push_back(Path("damaged.bmp"));
  page.push_back(Path("missing.bmp"));
  page.push_back(page[1]);  // the same file in two slots
  page.push_back("");       // an empty slot
  page.push_back(page[3]);

  std::vector<forms::Picture> together;
  for (const std::string& path : page) together.push_back(forms::LoadThumbnail(path));
  const forms::Picture copy = together[1];  // made before either is looked at
  for (std::size_t i = 0; i < page.size(); ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    if (page[i].empty()) {
      EXPECT_TRUE(together[i].IsEmpty());
      continue;
    }
    const Outcome a = Look(together[i]);
    const Outcome b = Look(forms::LoadThumbnail(page[i]));
    EXPECT_EQ(a.error, LoadPictureError(page[i]));
    EXPECT_EQ(a.error, b.error);
    ASSERT_EQ(a.image.has_value(), b.image.has_value());
    if (a.image) {
      EXPECT_EQ(*a.image, *b.image);
    }
  }
  EXPECT_EQ(Look(together[5]).error, forms::kErrInvalidPicture);
  EXPECT_EQ(Look(together[6]).error, forms::kErrFileNotFound);
  EXPECT_EQ(together[1].PixelWidth(), 2);
  EXPECT_EQ(copy.data(), together[1].data()) << "a copy looked at later gives the very same pixels";
}

TEST_F(ThumbnailLoaderTest, AsksInAnyOrderAreAnsweredFromTheirOwnFiles) {
  std::vector<std::string> page;
  for (int k = 1; k <= 10; ++k) {
    WriteBmp24(dir.filePath(QString("f%1.bmp").arg(k)), k, 1);
    page.push_back(Path(QString("f%1.bmp").arg(k)));
  }
  std::vector<forms::Picture> thumbnails;
  for (const std::string& path : page) thumbnails.push_back(forms::LoadThumbnail(path));
  for (int k = 10; k >= 1; --k) EXPECT_EQ(thumbnails[k - 1].PixelWidth(), k);
}

// Area averaging: stripes one pixel wide come out grey; taking every n-th
// pixel would give all black or all white. Only a side more than twice as
// long as a slot can be drawn is reduced (the slot's smooth drawing takes
// in the others whole), and a picture that fits so is kept as it is.
TEST_F(ThumbnailLoaderTest, ReducesLargePicturesByAveragingToTheLargestSlot) {
  const int maxWidth = forms::ThumbnailMaxWidth(), maxHeight = forms::ThumbnailMaxHeight();
  ASSERT_GT(maxWidth, 1);
  ASSERT_GT(maxHeight, 1);
  const std::string wide = WriteStripes("wide.bmp", maxWidth * 4, maxHeight / 2);
  const std::string tall = WriteStripes("tall.bmp", 10, maxHeight * 3);
  const std::string fits = WriteStripes("fits.bmp", maxWidth * 2, maxHeight * 2);
  const forms::Picture thumbnails[] = {forms::LoadThumbnail(wide), forms::LoadThumbnail(tall),
                                       forms::LoadThumbnail(fits)};

  const QImage reduced = thumbnails[0].data()->image;
  EXPECT_EQ(reduced.size(), QSize(maxWidth, maxHeight / 2));
  for (int x = 0; x < reduced.width(); x += 7) {
    const QRgb p = reduced.pixel(x, reduced.height() / 2);
    EXPECT_NEAR(qGreen(p), 128, 8) << "column " << x;
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qBlue(p), qGreen(p));
  }
  EXPECT_EQ(thumbnails[1].data()->image.size(), QSize(10, maxHeight));
  const QImage kept = thumbnails[2].data()->image;
  EXPECT_EQ(kept.size(), QSize(maxWidth * 2, maxHeight * 2));
  EXPECT_EQ(kept.pixel(0, 0), 0xff000000u);
  EXPECT_EQ(kept.pixel(1, 0), 0xffffffffu);
}

// Large bitmaps are read straight into the reduced copy, a band of rows at
// a time; what comes out is what averaging the whole picture gives, for
// either row order, palette pictures and files cut short.
struct DirectRow {
  const char* name;
  QImage::Format format;  // as written: 24-bit or 8-bit with a palette
  bool topDown;
  bool cutShort;
};

class DirectReductionTest : public ThumbnailLoaderTest, public ::testing::WithParamInterface<DirectRow> {};

TEST_P(DirectReductionTest, GivesWhatAveragingTheWholePictureGives) {
  const DirectRow row = GetParam();
  constexpr int kWidth = 2400, kHeight = 1500;  // 14 MB in full
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture.setPixel(x, y, qRgb(x * 255 / kWidth, (x / 3 + y / 2) % 2 * 255, y * 255 / kHeight));
  if (row.format == QImage::Format_Indexed8) picture = picture.convertToFormat(QImage::Format_Indexed8);
  const QString file = dir.filePath("large.bmp");
  ASSERT_TRUE(picture.save(file, "BMP"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  if (row.topDown) {
    // The same rows read as stored top to bottom: the picture upside down.
    const qint32 negative = -kHeight;
    bytes.replace(22, 4, reinterpret_cast<const char*>(&negative), 4);
  }
  if (row.cutShort) bytes.truncate(bytes.size() * 2 / 3);
  f.resize(0);
  f.write(bytes);
  f.close();

  // The whole picture, kept whole whatever the screen.
  const QImage full = forms::LoadPicture(forms::PictureFile(file.toStdString())).data()->image;
  const QImage reduced = forms::LoadThumbnail(file.toStdString()).data()->image;
  const QSize size(std::min(kWidth, forms::ThumbnailMaxWidth()), std::min(kHeight, forms::ThumbnailMaxHeight()));
  ASSERT_EQ(reduced.size(), size);
  EXPECT_EQ(reduced.hasAlphaChannel(), row.cutShort) << "missing rows are transparent";
  const QImage reference = full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage got = reduced.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int worst = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const QRgb a = got.pixel(x, y), b = reference.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
    }
  EXPECT_LE(worst, 2);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, DirectReductionTest,
                         ::testing::Values(DirectRow{"BottomUp24", QImage::Format_RGB32, false, false},
                                           DirectRow{"TopDown24", QImage::Format_RGB32, true, false},
                                           DirectRow{"Palette8", QImage::Format_Indexed8, false, false},
                                           DirectRow{"CutShort24", QImage::Format_RGB32, false, true},
                                           DirectRow{"CutShortTopDown24", QImage::Format_RGB32, true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// A small file that declares a huge picture: what LoadPicture would refuse
// is refused the same way, and what it would read, pixels missing and
// transparent, comes out reduced, transparent too.
TEST_F(ThumbnailLoaderTest, HugePicturesDeclaredByTinyFilesGiveWhatLoadPictureGives) {
  auto declare = [&](const QString& name, qint32 width, qint32 height) {
    WriteBmp24(dir.filePath(name), 1, 1);
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray header = f.read(54);
    header.replace(18, 4, reinterpret_cast<const char*>(&width), 4);
    header.replace(22, 4, reinterpret_cast<const char*>(&height), 4);
    f.resize(0);
    f.write(header);
    f.write(QByteArray(300, '\xff'));  // the first hundred pixels of the bottom row
    return Path(name);
  };
  // Over the memory limit in full as well as within it: only bands of the
  // picture are read, and only the thumbnail is kept.
  const std::string overLimit = declare("over-limit.bmp", 30000, 30000);  // 3.6 GB in full
  const std::string empty = declare("empty.bmp", 8000, 8000);             // 256 MB in full, 100 pixels stored
  const forms::Picture thumbnails[] = {forms::LoadThumbnail(overLimit), forms::LoadThumbnail(empty)};
  for (const forms::Picture& thumbnail : thumbnails) {
    EXPECT_EQ(Look(thumbnail).error, 0);
    const QImage reduced = thumbnail.data()->image;
    EXPECT_EQ(reduced.size(), QSize(forms::ThumbnailMaxWidth(), forms::ThumbnailMaxHeight()));
    EXPECT_TRUE(reduced.hasAlphaChannel());
    EXPECT_EQ(reduced.pixel(0, 0), 0u);
    EXPECT_EQ(reduced.pixel(reduced.width() - 1, reduced.height() - 1), 0u);
  }
  EXPECT_NO_THROW(forms::LoadPicture(empty));
  EXPECT_NO_THROW(forms::LoadPicture(overLimit));
}

// Bitmaps that once cost a reader far more than they hold, as they were
// found (a sparse file made as long as the header says where that is what
// it takes): each is refused or shown at once, in the main window and as a
// thumbnail alike. A row of a quarter billion pixels is refused by both,
// a profile of four gigabytes is ignored, and a picture of almost the whole
// limit in full keeps only what is shown of it.
TEST_F(ThumbnailLoaderTest, FindingsAreRefusedOrShownAtOnce) {
  const struct {
    const char* finding;
    qint64 extendTo;
    int error;
  } rows[] = {
      {"one-row-of-a-quarter-billion-pixels", 0, forms::kErrOutOfMemory},
      {"profile-of-four-gigabytes", qint64{14} + 128 + 0xFFFFFFF0, 0},
      {"almost-the-whole-limit", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.finding);
    const QString copy = dir.filePath(row.finding);
    ASSERT_TRUE(QFile::copy(QStringLiteral(PIXMORA_FINDINGS_DIR "/") + row.finding, copy));
    if (row.extendTo > 0) {
      ASSERT_TRUE(QFile(copy).resize(row.extendTo));
    }
    EXPECT_EQ(LoadPictureError(copy.toStdString()), row.error);
    EXPECT_EQ(Look(forms::LoadThumbnail(copy.toStdString())).error, row.error);
  }
}

// Thumbnails let go before their reads began (a page left before it was
// painted) are never read; one still held is read as usual.
TEST_F(ThumbnailLoaderTest, ThumbnailsLetGoBeforeTheirReadsBeganAreNeverRead) {
  const std::string big = WriteStripes("big.bmp", 3000, 2000);
  const int before = forms::testing::ThumbnailReadsBegun();
  forms::Picture kept;
  {
    HeldWorkers held;
    std::vector<forms::Picture> page;
    for (int i = 0; i < 10; ++i) page.push_back(forms::LoadThumbnail(big));
    kept = page[4];
    page.clear();
    held.Release();
  }
  EXPECT_EQ(forms::testing::ThumbnailReadsBegun() - before, 1) << "only the one still held";
  EXPECT_EQ(kept.PixelWidth(), std::min(3000, forms::ThumbnailMaxWidth()));
}

// Pages let go of at once, most of their thumbnails in the middle of their
// reads: the reads under way end on their own, and nothing of those pages
// is left to be read.
TEST_F(ThumbnailLoaderTest, ThumbnailsLetGoDuringTheirReadsLeaveNothingBehind) {
  const std::string big = WriteStripes("big.bmp", 3000, 2000);
  for (int round = 0; round < 3; ++round) {
    std::vector<forms::Picture> page;
    for (int i = 0; i < 10; ++i) page.push_back(forms::LoadThumbnail(big));
  }
  HeldWorkers held;
  const int before = forms::testing::ThumbnailReadsBegun();
  // Looked at here with every worker held, it is read here, after whatever
  // was still queued before it.
  EXPECT_EQ(forms::LoadThumbnail(big).PixelWidth(), std::min(3000, forms::ThumbnailMaxWidth()));
  EXPECT_EQ(forms::testing::ThumbnailReadsBegun() - before, 1);
}

// With every worker busy, a look at a thumbnail reads the ones asked before
// it first, here and in the order asked; those after it wait for a worker.
TEST_F(ThumbnailLoaderTest, WithTheWorkersBusyALookReadsWhatWasAskedBeforeInOrder) {
  std::vector<forms::Picture> thumbnails;
  HeldWorkers held;
  const int before = forms::testing::ThumbnailReadsBegun();
  for (int k = 1; k <= 10; ++k) {
    WriteBmp24(dir.filePath(QString("f%1.bmp").arg(k)), k, 1);
    thumbnails.push_back(forms::LoadThumbnail(Path(QString("f%1.bmp").arg(k))));
  }
  EXPECT_EQ(thumbnails[3].PixelWidth(), 4);
  EXPECT_EQ(forms::testing::ThumbnailReadsBegun() - before, 4);
  held.Release();
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(thumbnails[k - 1].PixelWidth(), k);
  EXPECT_EQ(forms::testing::ThumbnailReadsBegun() - before, 10);
}

}  // namespace
