/*
 * Builds a colour transform once from the ICC bytes a bitmap carries, then wraps it in a callable
 * that converts decoded bands in place.
 */
#include "platform/pictures/internal/embedded_profile.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <algorithm>
#include <vector>

namespace forms {

std::optional<QColorTransform> EmbeddedProfile(const bmp::ByteSource& file, const bmp::Layout& layout) {
  if (layout.icc_size == 0) return std::nullopt;
  std::vector<std::uint8_t> scratch(layout.icc_size);
  const std::span<const std::uint8_t> read = file.Read(layout.icc_offset, scratch);
  // The byte array borrows the bytes, so `scratch` must outlive this call; a source in memory may
  // return more than asked, hence the cut to `icc_size`.
  const QColorSpace profile = QColorSpace::fromIccProfile(QByteArray::fromRawData(
      reinterpret_cast<const char*>(read.data()), static_cast<qsizetype>(std::min(read.size(), layout.icc_size))));
  const QColorSpace display(QColorSpace::SRgb);
  if (!profile.isValid() || profile == display) return std::nullopt;
  return profile.transformationToColorSpace(display);
}

BandTransform BandsThroughProfile(const std::optional<QColorTransform>& profile, int width) {
  if (!profile) return {};
  // The transform is captured by copy, so the hook can outlive `profile`; the row number is
  // ignored because conversion works pixel by pixel.
  return [transform = *profile, width](int, std::uint32_t* rows, int count) {
    // Over the band's own memory: the image neither owns nor copies it.
    QImage band(reinterpret_cast<uchar*>(rows), width, count, static_cast<qsizetype>(width) * 4,
                QImage::Format_ARGB32_Premultiplied);
    band.applyColorTransform(transform);
  };
}

}  // namespace forms
