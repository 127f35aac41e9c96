// LoadPicture through real files: every fixture, the error numbers, the
// memory limit, and the formats that go to Qt's readers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "fixture_cases.h"
#include "icon_cases.h"
#include "picture_files.h"
#include "platform/pictures/internal/load_picture_file.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/dispatch.h"
#include "platform/runtime/errors.h"

namespace {

using bmp_test::Bytes;
using bmp_test::Expect;
using bmp_test::FixtureCase;

using bmp_test::ErrorOf;

// As the tools read a file: kept whole, so held against the memory limit
// in full.
int ErrorKeptWhole(const std::string& path) {
  try {
    forms::LoadPicture(forms::PictureFile(path));
  } catch (const forms::Error& e) {
    return e.Number();
  }
  return 0;
}

const QImage& ImageOf(const forms::Picture& p) { return p.data()->image; }

// Waits until the file's last change is older than the coarse clock's tick
// that stamps changes: a file changed within it could look unchanged, so a
// fresher file is never shared. The system stamps the change time itself, as
// now, on every change (setting the file's other times too), so it cannot be
// set into the past: what is left of the tick since then is waited out.
void WaitTillSettled(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const std::chrono::system_clock::time_point changed{std::chrono::seconds(st.st_ctim.tv_sec) +
                                                      std::chrono::nanoseconds(st.st_ctim.tv_nsec)};
  std::this_thread::sleep_until(changed + std::chrono::milliseconds(30));
}

class LoadPictureCase : public testing::TestWithParam<FixtureCase> {
 protected:
  // Saves the case as `name` and loads it: the error it must give, or its
  // size, the format it comes in and every pixel.
  void ExpectShown(const std::string& name, QImage::Format format) {
    const FixtureCase& c = GetParam();
    const std::string path = bmp_test::Save(dir_, name, c.file);
    if (c.expect == Expect::kTooLarge) {
      // The viewer keeps no more of a large picture than the screen shows
      // (see screen_sized_picture_test.cpp).
      EXPECT_EQ(ErrorKeptWhole(path), forms::kErrOutOfMemory);
      return;
    }
    if (c.expect != Expect::kPicture) {
      EXPECT_EQ(ErrorOf(path), forms::kErrInvalidPicture);
      return;
    }
    const forms::Picture picture = forms::LoadPicture(path);
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.PixelWidth(), c.width);
    EXPECT_EQ(picture.PixelHeight(), c.height);
    EXPECT_EQ(ImageOf(picture).format(), format);
    EXPECT_EQ(bmp_test::PixelsOf(ImageOf(picture)), c.pixels);
  }
  QTemporaryDir dir_;
};

TEST_P(LoadPictureCase, ShowsTheFixture) {
  const FixtureCase& c = GetParam();
  ExpectShown(c.name + ".bmp", c.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LoadPictureCase, testing::ValuesIn(bmp_test::AllCases()),
                         [](const testing::TestParamInfo<FixtureCase>& row) { return row.param.name; });

class LoadIconCase : public LoadPictureCase {};

// The image an icon or cursor shows, transparent where its mask says, and
// with an alpha channel always.
TEST_P(LoadIconCase, ShowsTheIconThroughItsMask) {
  ExpectShown(GetParam().name + ".ico", QImage::Format_ARGB32_Premultiplied);
}

// Under the same prefix as the bitmaps, so that memcheck runs them too.
INSTANTIATE_TEST_SUITE_P(Fixtures, LoadIconCase, testing::ValuesIn(bmp_test::IconCases()),
                         [](const testing::TestParamInfo<FixtureCase>& row) { return row.param.name; });

class LoadPicture : public testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  std::string SaveQt(const QImage& image, const char* name, const char* format) const {
    const QString path = dir_.filePath(name);
    QImageWriter writer(path, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return path.toStdString();
  }
  Bytes ReadAll(const std::string& path) const {
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
  }
  QTemporaryDir dir_;
};

TEST_F(LoadPicture, EmptyPathGivesAnEmptyPicture) {
  const forms::Picture p = forms::LoadPicture("");
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.PixelWidth(), 0);
}

TEST_F(LoadPicture, RaisesTheRunTimesErrors) {
  const std::string text = bmp_test::Save(dir_, "notes.bmp", Bytes{'n', 'o', 't', 'e', 's'});
  const std::string empty = bmp_test::Save(dir_, "empty.bmp", Bytes{});
  struct Row {
    const char* what;
    std::string path;
    int error;
  } rows[] = {
      {"missing file", Path("missing.bmp"), forms::kErrFileNotFound},
      {"missing folder", Path("no/such/folder.bmp"), forms::kErrPathNotFound},
      {"a folder", dir_.path().toStdString(), forms::kErrPathFileAccess},
      {"text", text, forms::kErrInvalidPicture},
      {"empty file", empty, forms::kErrInvalidPicture},
      // No file has a zero byte in its name: this one must not open the
      // picture named by the bytes before it.
      {"a name cut by a zero byte", bmp_test::Save(dir_, "secret", Bytes{'B', 'M'}) + std::string(1, '\0') + ".bmp",
       forms::kErrFileNotFound},
  };
  for (const Row& r : rows) EXPECT_EQ(ErrorOf(r.path), r.error) << r.what;
}

TEST_F(LoadPicture, UnreadableFileIsPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions are not enforced for root";
  const std::string path = bmp_test::Save(dir_, "locked.bmp", bmp_test::AllCases()[0].file);
  QFile::setPermissions(QString::fromStdString(path), QFileDevice::Permissions());
  EXPECT_EQ(ErrorOf(path), forms::kErrPermissionDenied);
}

// Each view of the main window reads the file again, in the same handler.
// When the second read finds the very file the first one read, unchanged,
// the two share one copy of the pixels; whatever happened to the file in
// between, the second read shows the file as it is then.
struct SecondRead {
  const char* name;
  void (*between)(const std::string& path, const bmp_test::Bytes& other);
  enum { kShared, kReadAnew, kFails } outcome;
};

void PrintTo(const SecondRead& c, std::ostream* out) { *out << c.name; }

class SecondReadTest : public LoadPicture, public ::testing::WithParamInterface<SecondRead> {};

TEST_P(SecondReadTest, SharesThePixelsOnlyOfTheSameUnchangedFile) {
  const SecondRead& c = GetParam();
  const auto& cases = bmp_test::AllCases();
  const bmp_test::FixtureCase& first = cases[0];
  const auto other = std::find_if(cases.begin(), cases.end(), [&](const bmp_test::FixtureCase& k) {
    return k.file.size() == first.file.size() && k.pixels != first.pixels;
  });
  ASSERT_NE(other, cases.end()) << "no fixture of the same size to rewrite with";
  const std::string path = bmp_test::Save(dir_, "p.bmp", first.file);
  WaitTillSettled(path);
  forms::Dispatch([&] {
    const forms::Picture a = forms::LoadPicture(path);
    c.between(path, other->file);
    if (c.outcome == SecondRead::kFails) {
      EXPECT_EQ(ErrorOf(path), forms::kErrFileNotFound);
      return;
    }
    const forms::Picture b = forms::LoadPicture(path);
    EXPECT_EQ(a.data() == b.data(), c.outcome == SecondRead::kShared);
    EXPECT_EQ(bmp_test::PixelsOf(ImageOf(a)), first.pixels);
    EXPECT_EQ(bmp_test::PixelsOf(ImageOf(b)), c.outcome == SecondRead::kShared ? first.pixels : other->pixels);
    // Either view can be given another picture; the other keeps its own.
    const forms::Picture replaced = forms::LoadPicture(bmp_test::Save(dir_, "q.bmp", other->file));
    EXPECT_EQ(bmp_test::PixelsOf(ImageOf(b)), c.outcome == SecondRead::kShared ? first.pixels : other->pixels);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Files, SecondReadTest,
    ::testing::Values(SecondRead{"Unchanged", [](const std::string&, const bmp_test::Bytes&) {}, SecondRead::kShared},
                      SecondRead{"RewrittenInPlace",
                                 [](const std::string& path, const bmp_test::Bytes& other) {
                                   bmp_test::WriteFile(path, other);  // the same file, truncated and written
                                 },
                                 SecondRead::kReadAnew},
                      SecondRead{"ReplacedByAnother",
                                 [](const std::string& path, const bmp_test::Bytes& other) {
                                   bmp_test::WriteFile(path + ".new", other);
                                   std::rename((path + ".new").c_str(), path.c_str());
                                 },
                                 SecondRead::kReadAnew},
                      SecondRead{"Removed",
                                 [](const std::string& path, const bmp_test::Bytes&) { std::remove(path.c_str()); },
                                 SecondRead::kFails}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LoadPicture, AFileChangedJustBeforeItIsReadIsNotShared) {
  const std::string path = bmp_test::Save(dir_, "fresh.bmp", bmp_test::AllCases()[0].file);
  forms::Dispatch([&] {
    const forms::Picture a = forms::LoadPicture(path), b = forms::LoadPicture(path);
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(ImageOf(a), ImageOf(b));
  });
}

// Sharing saves the second decode of the two reads one handler makes, a
// moment apart; a read in any other stretch of code, even of a file that
// looks untouched, reads the file anew: the system's stamps do not always
// move when its bytes do.
TEST_F(LoadPicture, SharesOnlyWithinOneStretchOfAHandler) {
  const std::string path = bmp_test::Save(dir_, "settled.bmp", bmp_test::AllCases()[0].file);
  WaitTillSettled(path);
  struct Row {
    const char* name;
    bool shared;
    void (*twice)(const std::function<forms::Picture()>& read, forms::Picture& a, forms::Picture& b);
  } rows[] = {
      {"in one handler", true,
       [](const auto& read, forms::Picture& a, forms::Picture& b) {
         forms::Dispatch([&] {
           a = read();
           b = read();
         });
       }},
      {"in two handlers", false,
       [](const auto& read, forms::Picture& a, forms::Picture& b) {
         forms::Dispatch([&] { a = read(); });
         forms::Dispatch([&] { b = read(); });
       }},
      {"around another handler run in between", false,
       [](const auto& read, forms::Picture& a, forms::Picture& b) {
         forms::Dispatch([&] {
           a = read();
           forms::Dispatch([] {});
           b = read();
         });
       }},
      {"in a handler run inside the first", false,
       [](const auto& read, forms::Picture& a, forms::Picture& b) {
         forms::Dispatch([&] {
           a = read();
           forms::Dispatch([&] { b = read(); });
         });
       }},
      {"outside any handler", false,
       [](const auto& read, forms::Picture& a, forms::Picture& b) {
         a = read();
         b = read();
       }},
  };
  for (const Row& row : rows) {
    forms::Picture a, b;
    row.twice([&] { return forms::LoadPicture(path); }, a, b);
    EXPECT_EQ(a.data() == b.data(), row.shared) << row.name;
    EXPECT_EQ(ImageOf(a), ImageOf(b)) << row.name;
  }
}

// The limit is read on every load: pixels read under a higher one are not
// handed out again once they are over it.
TEST_F(LoadPicture, SharedPixelsOverALoweredLimitAreNotHandedOut) {
  bmp_test::BitmapHeaders headers;
  headers.width = 512;
  headers.height = 513;  // one row over 1 MiB decoded
  const std::string path = bmp_test::Save(
      dir_, "over.bmp", bmp_test::AssembleBitmap(headers, Bytes(bmp_test::RowBytes(512, 24) * 513, 0x40)));
  WaitTillSettled(path);
  forms::Dispatch([&] {
    const forms::Picture first = forms::LoadPicture(path);
    ASSERT_EQ(forms::LoadPicture(path).data(), first.data()) << "the second read shares the pixels";
    qputenv("PIXMORA_PICTURE_MEMORY_MB", "1");
    EXPECT_EQ(ErrorOf(path), forms::kErrOutOfMemory);
    qunsetenv("PIXMORA_PICTURE_MEMORY_MB");
  });
}

TEST_F(LoadPicture, MemoryLimitComesFromTheEnvironment) {
  // 512 x 512 is exactly 1 MiB decoded; one row more is over.
  auto file = [&](int w, int h) {
    bmp_test::BitmapHeaders headers;
    headers.width = w;
    headers.height = h;
    return bmp_test::Save(dir_, std::to_string(w) + "x" + std::to_string(h) + ".bmp",
                          bmp_test::AssembleBitmap(headers, Bytes(bmp_test::RowBytes(w, 24) * h, 0x40)));
  };
  const std::string fits = file(512, 512), over = file(512, 513);
  // A file for Qt's readers larger than the limit is refused before it is
  // read: reading it would cost more than any picture may.
  Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
  gif.resize((1 << 20) + 1, 0);
  const std::string largeGif = bmp_test::Save(dir_, "large.gif", gif);
  qputenv("PIXMORA_PICTURE_MEMORY_MB", "1");
  EXPECT_EQ(ErrorOf(fits), 0);
  EXPECT_EQ(ErrorOf(over), forms::kErrOutOfMemory);
  EXPECT_EQ(ErrorOf(largeGif), forms::kErrOutOfMemory);
  qunsetenv("PIXMORA_PICTURE_MEMORY_MB");
  EXPECT_EQ(ErrorOf(over), 0);
  EXPECT_EQ(ErrorOf(largeGif), forms::kErrInvalidPicture);
}

// An icon's PNG is a picture like any other: over the limit it is out of
// memory, as a bitmap or a JPEG would be, whatever size the icon's
// directory gives. Within the limit the same file is damaged, for it holds
// no pixels.
TEST_F(LoadPicture, AnIconsPngOverTheLimitIsOutOfMemory) {
  struct Row {
    const char* what;
    std::uint32_t width, height;
    const char* limit_mb;
    int error;
  } rows[] = {
      {"over a lowered limit", 1024, 1024, "3", forms::kErrOutOfMemory},
      {"over the usual limit", 100000, 100000, nullptr, forms::kErrOutOfMemory},
      {"within the limit", 1024, 1024, "5", forms::kErrInvalidPicture},
  };
  for (const Row& r : rows) {
    const std::string path =
        bmp_test::Save(dir_, "huge.ico", bmp_test::IconOf(bmp_test::PngDeclaring(r.width, r.height), 16, 16));
    if (r.limit_mb) qputenv("PIXMORA_PICTURE_MEMORY_MB", r.limit_mb);
    EXPECT_EQ(ErrorOf(path), r.error) << r.what;
    qunsetenv("PIXMORA_PICTURE_MEMORY_MB");
  }
}

TEST_F(LoadPicture, ContentDecidesNotTheName) {
  QImage source(9, 7, QImage::Format_RGB32);
  source.fill(QColor(40, 200, 90));
  const std::string jpeg = SaveQt(source, "photo.bmp", "jpeg");
  const std::string ico = SaveQt(source, "icon.bmp", "ico");
  Bytes cursor = ReadAll(ico);
  cursor[2] = 2;  // the same directory, as a cursor
  const std::string cur = bmp_test::Save(dir_, "pointer.cur", cursor);
  // The 1 x 1 GIF with one transparent pixel.
  const Bytes gif_bytes = {'G',  'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0xFF, 0xFF,
                           0xFF, 0,   0,   0,   0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0,    0,
                           0,    0,   1,   0,   1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
  const std::string gif = bmp_test::Save(dir_, "anim.bmp", gif_bytes);
  const std::string bitmap = bmp_test::Save(dir_, "really_a_bitmap.jpg", bmp_test::AllCases()[0].file);
  const std::string png = SaveQt(source, "picture.bmp", "png");

  for (const std::string& path : {jpeg, ico, cur}) {
    const forms::Picture p = forms::LoadPicture(path);
    // Icons always carry a mask, so they keep an alpha channel.
    EXPECT_EQ(ImageOf(p).format(), path == jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied) << path;
    EXPECT_EQ(p.PixelWidth(), 9) << path;
    const QColor c = ImageOf(p).pixelColor(4, 3);
    EXPECT_NEAR(c.green(), 200, 6) << path;
  }
  const forms::Picture g = forms::LoadPicture(gif);
  EXPECT_EQ(ImageOf(g).format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(ImageOf(g).pixel(0, 0), 0u);
  EXPECT_FALSE(forms::LoadPicture(bitmap).IsEmpty());
  // PNG files are not among the formats the layer reads on their own.
  EXPECT_EQ(ErrorOf(png), forms::kErrInvalidPicture);
}

TEST_F(LoadPicture, QtsAllocationLimitIsLiftedToOurs) {
  // 6000 x 6000 decodes to 144 MB, over Qt's default 128 MB.
  QImage big(6000, 6000, QImage::Format_RGB32);
  big.fill(QColor(10, 20, 30));
  QImageWriter writer(dir_.filePath("big.jpg"), "jpeg");
  writer.setQuality(10);
  ASSERT_TRUE(writer.write(big));
  const forms::Picture p = forms::LoadPicture(dir_.filePath("big.jpg").toStdString());
  EXPECT_EQ(p.PixelWidth(), 6000);
  qputenv("PIXMORA_PICTURE_MEMORY_MB", "100");
  EXPECT_EQ(ErrorOf(dir_.filePath("big.jpg").toStdString()), forms::kErrOutOfMemory);
  qunsetenv("PIXMORA_PICTURE_MEMORY_MB");
}

TEST_F(LoadPicture, EmbeddedJpegAndPngGoToQtsReaders) {
  QImage source(6, 5, QImage::Format_ARGB32);
  source.fill(QColor(250, 120, 10, 128));
  for (const auto& [format, compression] : {std::pair{"png", 5u}, std::pair{"jpeg", 4u}}) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, format));
    bmp_test::BitmapHeaders headers;
    headers.width = 6;
    headers.height = 5;
    headers.bits_per_pixel = 0;
    headers.compression = compression;
    headers.size_image = static_cast<std::uint32_t>(encoded.size());
    const std::string path = bmp_test::Save(dir_, std::string("embedded_") + format + ".bmp",
                                            bmp_test::AssembleBitmap(headers, Bytes(encoded.begin(), encoded.end())));
    const forms::Picture p = forms::LoadPicture(path);
    ASSERT_EQ(p.PixelWidth(), 6) << format;
    const QColor c = ImageOf(p).pixelColor(2, 2);
    EXPECT_NEAR(c.red(), 250, 8) << format;
    EXPECT_NEAR(c.alpha(), compression == 5 ? 128 : 255, 1) << format;
  }
}

TEST_F(LoadPicture, AppliesAnEmbeddedProfile) {
  bmp_test::BitmapHeaders headers;
  headers.width = 2;
  headers.height = 1;
  headers = bmp_test::WithLinearLightProfile(headers);
  ASSERT_FALSE(headers.profile.empty());
  const std::string path =
      bmp_test::Save(dir_, "profile.bmp", bmp_test::AssembleBitmap(headers, Bytes{128, 128, 128, 0, 0, 0, 0, 0}));
  const forms::Picture picture = forms::LoadPicture(path);
  const QImage& image = ImageOf(picture);
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_NEAR(image.pixelColor(0, 0).red(), 188, 2);
  EXPECT_NEAR(image.pixelColor(1, 0).red(), 0, 1);
}

}  // namespace
