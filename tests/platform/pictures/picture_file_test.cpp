// A picture file in memory: mapped or copied, its bytes are the file's, and
// files open at the same time on one thread never share their bytes.
#include "platform/pictures/internal/picture_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Reading = forms::MappedPictureFile::Reading;

class PictureFileTest : public ::testing::Test {
 protected:
  // A file of `size` bytes that differ from those of any other file written here.
  std::string Write(const QString& name, std::size_t size) {
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed_ * 17 + i / 4096) & 0xff);
    ++seed_;
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(bytes), bytes.size());
    contents_[name.toStdString()] = bytes;
    return dir_.filePath(name).toStdString();
  }
  bool HoldsFile(const forms::MappedPictureFile& file, const QString& name) {
    const QByteArray& want = contents_[name.toStdString()];
    const auto bytes = file.bytes();
    return bytes.size() == static_cast<std::size_t>(want.size()) &&
           (bytes.empty() ||
            std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(want.data())));
  }

  QTemporaryDir dir_;
  int seed_ = 0;
  std::map<std::string, QByteArray> contents_;
};

// Either side of the size where files read side by side are copied, and
// either way of reading.
TEST_F(PictureFileTest, GivesTheFilesBytesWhicheverWayItIsRead) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000}, (std::size_t{2} << 20) - 1,
                                 std::size_t{2} << 20, std::size_t{3} << 20, std::size_t{9} << 20}) {
    const QString name = QString("f%1.bmp").arg(size);
    const std::string path = Write(name, size);
    for (const Reading reading : {Reading::kAlone, Reading::kSideBySide}) {
      SCOPED_TRACE(std::to_string(size) + (reading == Reading::kAlone ? " alone" : " side by side"));
      const forms::MappedPictureFile file(path, reading);
      EXPECT_TRUE(HoldsFile(file, name));
      file.Release(0, size);  // dropping what was read changes nothing a reader sees
      EXPECT_TRUE(HoldsFile(file, name));
    }
  }
}

TEST_F(PictureFileTest, SmallFilesOpenTogetherOnOneThreadKeepTheirOwnBytes) {
  const std::string a = Write("a.bmp", 5000), b = Write("b.bmp", 6000), c = Write("c.bmp", 4000);
  {
    const forms::MappedPictureFile first(a, Reading::kSideBySide);
    const forms::MappedPictureFile second(b, Reading::kSideBySide);
    EXPECT_TRUE(HoldsFile(first, "a.bmp"));
    EXPECT_TRUE(HoldsFile(second, "b.bmp"));
  }
  std::vector<std::unique_ptr<forms::MappedPictureFile>> open;
  for (const std::string& path : {c, a, b})
    open.push_back(std::make_unique<forms::MappedPictureFile>(path, Reading::kSideBySide));
  EXPECT_TRUE(HoldsFile(*open[0], "c.bmp"));
  EXPECT_TRUE(HoldsFile(*open[1], "a.bmp"));
  EXPECT_TRUE(HoldsFile(*open[2], "b.bmp"));
  open.erase(open.begin());  // the first one's bytes are free for the next
  const forms::MappedPictureFile next(c, Reading::kSideBySide);
  EXPECT_TRUE(HoldsFile(next, "c.bmp"));
  EXPECT_TRUE(HoldsFile(*open[0], "a.bmp"));
}

}  // namespace
