// pixmora-decode FILE: decodes FILE through LoadPicture itself and writes the
// picture as PAM (RGBA, straight alpha, top row first) to standard output.
// Used by the tests, to reproduce fuzz findings and by the benchmarks.
#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "platform/pictures/internal/load_picture_qt.h"
#include "platform/pictures/internal/picture_data.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"

namespace {

bool WritePam(const QImage& picture, std::FILE* out) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  std::fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", rgba.width(),
               rgba.height());
  const std::size_t row = static_cast<std::size_t>(rgba.width()) * 4;
  for (int y = 0; y < rgba.height(); ++y)
    if (std::fwrite(rgba.constScanLine(y), 1, row, out) != row) return false;
  return std::fflush(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Image readers need an application object but no display.
  QCoreApplication app(argc, argv);
  forms::LiftQtReaderLimit();
  if (argc != 2) {
    std::fprintf(stderr, "usage: pixmora-decode FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  try {
    const forms::Picture picture = forms::LoadPicture(path);
    if (picture.IsEmpty())
      throw forms::Error(forms::kErrFileNotFound, forms::DefaultDescription(forms::kErrFileNotFound));
    if (!WritePam(picture.data()->image, stdout)) {
      std::fprintf(stderr, "pixmora-decode: %s: cannot write the picture\n", path.c_str());
      return 1;
    }
  } catch (const forms::Error& e) {
    std::fprintf(stderr, "pixmora-decode: %s: %s (error %d)\n", path.c_str(), e.Description().c_str(), e.Number());
    return 1;
  }
  return 0;
}
