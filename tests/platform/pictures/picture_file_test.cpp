// A picture file opened for reading: its bytes are the file's, whether
// asked for as a range or read as the decoder reads them, and a read comes
// back short where the file ends, also when it has shrunk since it was
// opened.
#include "platform/pictures/internal/picture_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/pictures/bmp/bitmap_source.h"

namespace {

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
  // The file's bytes in [offset, offset + count), as far as it goes.
  bool HoldsFile(const forms::PictureFile& file, const QString& name, std::size_t offset = 0,
                 std::size_t count = SIZE_MAX) {
    const QByteArray& want = contents_[name.toStdString()];
    std::vector<std::uint8_t> storage;
    const auto bytes = file.Bytes(offset, count, storage);
    const std::size_t size = static_cast<std::size_t>(want.size());
    const std::size_t there = offset < size ? std::min(count, size - offset) : 0;
    return bytes.size() == there &&
           (bytes.empty() ||
            std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(want.data()) + offset));
  }
  // What reading `count` bytes from `offset` through the decoder's source
  // gives, against the file's bytes there: the same, and as many as there are.
  bool ReadsAsFile(const bmp::ByteSource& source, const QString& name, std::size_t offset, std::size_t count,
                   std::size_t fileSize) {
    const QByteArray& want = contents_[name.toStdString()];
    std::vector<std::uint8_t> scratch(count);
    const std::span<const std::uint8_t> got = source.Read(offset, scratch);
    const std::size_t there = offset < fileSize ? fileSize - offset : 0;
    // A source that holds the file may give more than asked, up to its end.
    if (got.size() < std::min(count, there) || got.size() > there) return false;
    return std::equal(got.begin(), got.end(), reinterpret_cast<const std::uint8_t*>(want.data()) + offset);
  }

  QTemporaryDir dir_;
  int seed_ = 0;
  std::map<std::string, QByteArray> contents_;
};

TEST_F(PictureFileTest, GivesTheFilesBytesWhicheverWayItIsRead) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000}, (std::size_t{2} << 20) - 1,
                                 std::size_t{2} << 20, std::size_t{3} << 20, std::size_t{9} << 20}) {
    const QString name = QString("f%1.bmp").arg(size);
    const std::string path = Write(name, size);
    SCOPED_TRACE(size);
    const forms::PictureFile file(path);
    EXPECT_TRUE(HoldsFile(file, name));
    EXPECT_EQ(file.size(), size);
    for (const std::size_t offset : {std::size_t{0}, size / 3, size > 5 ? size - 5 : 0, size, size + 7}) {
      EXPECT_TRUE(ReadsAsFile(file, name, offset, 70001, size)) << "at " << offset;
      EXPECT_TRUE(HoldsFile(file, name, offset, 70001)) << "at " << offset;
    }
  }
}

TEST_F(PictureFileTest, AFileThatShrinksWhileOpenReadsShort) {
  const std::size_t size = std::size_t{9} << 20, shrunk = std::size_t{5} << 20;
  const std::string path = Write("shrinks.bmp", size);
  const forms::PictureFile file(path);
  ASSERT_TRUE(QFile::resize(QString::fromStdString(path), static_cast<qint64>(shrunk)));
  EXPECT_EQ(file.size(), size);  // as measured when it was opened
  EXPECT_TRUE(ReadsAsFile(file, "shrinks.bmp", shrunk - 1000, 4096, shrunk));
  EXPECT_TRUE(ReadsAsFile(file, "shrinks.bmp", shrunk + 1000, 4096, shrunk));
  EXPECT_TRUE(ReadsAsFile(file, "shrinks.bmp", 100, 4096, shrunk));
}

}  // namespace
