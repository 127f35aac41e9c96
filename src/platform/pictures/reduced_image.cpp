/*
 * Shrinks a picture by feeding its rows, top to bottom, to an AreaReduction that writes straight
 * into the new image's pixels.
 */
#include "platform/pictures/native/reduced_image.h"

#include <QColorSpace>
#include <algorithm>
#include <cstdint>

#include "platform/pictures/internal/area_reduction.h"

namespace forms {

QImage AreaReducedTo(const QImage& image, QSize bound) {
  // Each side is bounded on its own, so proportions may change: 4000x300 within 1000x800 becomes
  // 1000x300. The inner max keeps the clamp range valid for a null image, whose sides are 0.
  const int width = std::clamp(bound.width(), 1, std::max(image.width(), 1));
  const int height = std::clamp(bound.height(), 1, std::max(image.height(), 1));
  if (image.isNull() || (width == image.width() && height == image.height())) return image;
  const bool opaque = !image.hasAlphaChannel();
  // The reduction averages 0xAARRGGBB premultiplied, which opaque RGB32 is too.
  const QImage source = opaque || image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image.convertToFormat(opaque ? QImage::Format_RGB32 : image.format())
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage reduced(width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  // With no memory for the copy, the caller gets the full-size picture, not an error.
  if (reduced.isNull()) return image;
  AreaReduction reduction(source.width(), source.height(), width, height,
                          reinterpret_cast<std::uint32_t*>(reduced.bits()),
                          static_cast<std::size_t>(reduced.bytesPerLine()) / 4);
  for (int y = 0; y < source.height() && !reduction.done(); ++y)
    reduction.AddRow(reinterpret_cast<const std::uint32_t*>(source.constScanLine(y)));
  // A new QImage has no colour space, and the averaged values are still in the source's.
  reduced.setColorSpace(image.colorSpace());
  return reduced;
}

}  // namespace forms
