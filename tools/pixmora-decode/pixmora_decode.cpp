// pixmora-decode FILE: decodes FILE through LoadPicture itself and writes the
// picture as PAM (RGBA, straight alpha, top row first) to standard output.
// Used by the tests, to reproduce fuzz findings and by the benchmarks.
//
// The picture is decoded with straight alpha: the colours of pixels that are
// less than opaque come out as the file stores them, where the viewer's
// premultiplied pixels would have lost their low bits on the way back.
#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "platform/pictures/internal/load_picture_file.h"
#include "platform/pictures/internal/load_picture_qt.h"
#include "platform/pictures/native/heap_policy.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/native/qt_reader_limit.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/app.h"
#include "platform/runtime/errors.h"

namespace {

enum class Written { kWritten, kNoMemory, kWriteFailed };

Written WritePam(const QImage& picture, std::FILE* out) {
  // Qt gives a null image where the converted copy finds no memory.
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  if (rgba.isNull()) return Written::kNoMemory;
  std::fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", rgba.width(),
               rgba.height());
  const std::size_t row = static_cast<std::size_t>(rgba.width()) * 4;
  for (int y = 0; y < rgba.height(); ++y)
    if (std::fwrite(rgba.constScanLine(y), 1, row, out) != row) return Written::kWriteFailed;
  return std::fflush(out) == 0 ? Written::kWritten : Written::kWriteFailed;
}

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: pixmora-decode FILE\n"
               "Decodes FILE as the viewer does and writes the picture to standard output as PAM\n"
               "(RGBA, straight alpha, top row first).\n"
               "\n"
               "  -h, --help     show this help\n"
               "  -v, --version  show the version\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The file's name is taken as the bytes it came as: a name that is not
  // UTF-8 still opens the file it names. "--" ends the options, so a file
  // whose name starts with a dash can be given too.
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "-h" || first == "--help")) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 2 && (first == "-v" || first == "--version")) {
    std::printf("pixmora-decode %d.%d.%d\n", forms::App.Major().value(), forms::App.Minor().value(),
                forms::App.Revision().value());
    return 0;
  }
  const int at = first == "--" ? 2 : 1;
  if (argc != at + 1 || (at == 1 && first.size() > 1 && first[0] == '-')) {
    PrintUsage(stderr);
    return 2;
  }
  // Image readers need an application object but no display.
  QCoreApplication app(argc, argv);
  forms::KeepHeapForPictures();
  forms::LiftQtReaderLimit();
  const std::string path = argv[at];
  try {
    const forms::Picture picture = forms::LoadPicture(forms::PictureFile(path), bmp::AlphaForm::kStraight);
    const Written written = WritePam(picture.data()->image, stdout);
    if (written == Written::kNoMemory) forms::Raise(forms::kErrOutOfMemory);
    if (written == Written::kWritten) return 0;
    std::fprintf(stderr, "pixmora-decode: %s: cannot write the picture\n", path.c_str());
  } catch (...) {
    // Wherever it failed, even where memory ran out inside Qt, it is the
    // error the viewer reports for it.
    const forms::Error e = forms::CurrentError();
    std::fprintf(stderr, "pixmora-decode: %s: %s (error %d)\n", path.c_str(), e.Description().c_str(), e.Number());
  }
  return 1;
}
