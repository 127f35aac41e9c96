// Helpers for the tests that go through real files on disk.
#pragma once

#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

#include "fixture_writer.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"

namespace bmp_test {

// Writes `bytes` as `name` in `dir` and gives its path.
inline std::string Save(const QTemporaryDir& dir, const std::string& name, const Bytes& bytes) {
  std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
  WriteFile(path, bytes);
  return path;
}

// The pixels of a 32-bit QImage as 0xAARRGGBB, top row first.
inline std::vector<std::uint32_t> PixelsOf(const QImage& image) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    out.insert(out.end(), row, row + image.width());
  }
  return out;
}

// The error number LoadPicture(path) raises, 0 for none.
inline int ErrorOf(const std::string& path) {
  try {
    forms::LoadPicture(path);
  } catch (const forms::Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace bmp_test
