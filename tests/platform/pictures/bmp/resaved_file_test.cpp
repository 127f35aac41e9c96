// A picture that another program keeps saving while it is read, the way
// many programs save: cut the file to nothing, then write it again in
// pieces. Every read meets the file at some length between nothing and
// whole, and must end as a shorter file does (the rows there are, or an
// error), never with a signal that ends the process.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "fixture_writer.h"
#include "picture_files.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/thumbnail_loader.h"
#include "platform/runtime/errors.h"

namespace {

using bmp_test::Bytes;

// A bottom-up bitmap of `width` x `height`, 24-bit, or 8-bit run-length
// encoded as runs of one pixel (two bytes a pixel, so the file is large).
Bytes Bitmap(int width, int height, bool rle8) {
  bmp_test::BitmapHeaders h;
  h.width = width;
  h.height = height;
  Bytes pixels;
  if (rle8) {
    h.bits_per_pixel = 8;
    h.compression = 1;
    for (int i = 0; i < 256; ++i)
      h.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 0x40, 255});
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels.insert(pixels.end(), {1, static_cast<std::uint8_t>(x ^ y)});
      pixels.insert(pixels.end(), {0, 0});
    }
    pixels.insert(pixels.end(), {0, 1});
  } else {
    const std::size_t row = bmp_test::RowBytes(width, 24);
    pixels.resize(row * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / row);
  }
  return bmp_test::AssembleBitmap(h, pixels);
}

// Saves `bytes` as `path` over and over until destroyed: truncate, then
// write in pieces.
class Resaver {
 public:
  Resaver(std::string path, Bytes bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {
    bmp_test::WriteFile(path_, bytes_);
    thread_ = std::thread([this] { Run(); });
  }
  ~Resaver() {
    stop_ = true;
    thread_.join();
  }
  int saves() const { return saves_; }

 private:
  void Run() {
    constexpr std::size_t kPiece = 64 << 10;
    while (!stop_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) continue;
      for (std::size_t at = 0; at < bytes_.size() && !stop_; at += kPiece) {
        const std::size_t n = std::min(kPiece, bytes_.size() - at);
        if (::write(fd, bytes_.data() + at, n) != static_cast<ssize_t>(n)) break;
      }
      ::close(fd);
      ++saves_;
    }
  }

  std::string path_;
  Bytes bytes_;
  std::atomic<bool> stop_{false};
  std::atomic<int> saves_{0};
  std::thread thread_;
};

struct Case {
  const char* name;
  int width, height;
  bool rle8;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ResavedFile : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    path_ = dir_.filePath("resaved.bmp").toStdString();
    resaver_ = std::make_unique<Resaver>(path_, Bitmap(c.width, c.height, c.rle8));
  }
  // Reads the file at least `reads` times in the way `read` does, and for
  // as long as it takes the file to be saved a few times over meanwhile;
  // each read either gives the picture or raises the error a cut file gives.
  template <typename ReadOnce>
  void ReadRepeatedly(int reads, ReadOnce read) {
    constexpr int kSaves = 10;
    std::set<int> errors;
    int pictures = 0;
    const int savedBefore = resaver_->saves();
    for (int i = 0; i < reads || resaver_->saves() - savedBefore < kSaves; ++i) {
      try {
        if (read()) ++pictures;
      } catch (const forms::Error& e) {
        errors.insert(e.Number());
      }
    }
    for (const int e : errors) EXPECT_TRUE(e == forms::kErrInvalidPicture) << "error " << e;
    RecordProperty("pictures", pictures);
  }
  // Whether `picture` has pixels, raising what its read raised.
  static bool Shows(const forms::Picture& picture) {
    const std::shared_ptr<const forms::PictureData>& data = picture.data();
    if (data && data->failure) std::rethrow_exception(data->failure);
    return data && !data->image.isNull();
  }

  QTemporaryDir dir_;
  std::string path_;
  std::unique_ptr<Resaver> resaver_;
};

TEST_P(ResavedFile, LoadPictureReadsItAsTheFileItFinds) {
  ReadRepeatedly(150, [&] {
    const forms::Picture picture = forms::LoadPicture(path_);
    EXPECT_EQ(picture.PixelWidth(), GetParam().width);
    return Shows(picture);
  });
}

// The preview reads large bitmaps in bands straight into the reduced copy.
TEST_P(ResavedFile, TheThumbnailReadReadsItAsTheFileItFinds) {
  ReadRepeatedly(150, [&] { return Shows(forms::LoadThumbnail(path_)); });
}

TEST_P(ResavedFile, TheDecodeToolEndsNormally) {
  ReadRepeatedly(40, [&] {
    QProcess tool;
    tool.start(PIXMORA_DECODE, {QString::fromStdString(path_)});
    EXPECT_TRUE(tool.waitForFinished(30000));
    tool.readAllStandardOutput();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_TRUE(tool.exitCode() == 0 || tool.exitCode() == 1) << tool.readAllStandardError().toStdString();
    return tool.exitCode() == 0;
  });
}

// Small and large files, which the decoder reads in one piece or in many;
// the large 24-bit one is also one the thumbnail read takes in bands.
INSTANTIATE_TEST_SUITE_P(Files, ResavedFile,
                         testing::Values(Case{"Small24", 600, 400, false}, Case{"Medium24", 1024, 1024, false},
                                         Case{"Large24", 1700, 1300, false}, Case{"Rle8", 1200, 1200, true}),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

}  // namespace
