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
  const QColorSpace profile = QColorSpace::fromIccProfile(QByteArray::fromRawData(
      reinterpret_cast<const char*>(read.data()), static_cast<qsizetype>(std::min(read.size(), layout.icc_size))));
  const QColorSpace display(QColorSpace::SRgb);
  if (!profile.isValid() || profile == display) return std::nullopt;
  return profile.transformationToColorSpace(display);
}

void ApplyProfile(const QColorTransform& transform, std::uint32_t* pixels, int width, int rows, std::size_t stride) {
  // Over the rows' own memory: the image neither owns nor copies it.
  QImage view(reinterpret_cast<uchar*>(pixels), width, rows, static_cast<qsizetype>(stride * 4),
              QImage::Format_ARGB32_Premultiplied);
  view.applyColorTransform(transform);
}

BandTransform BandsThroughProfile(const std::optional<QColorTransform>& profile, int width) {
  if (!profile) return {};
  return [transform = *profile, width](int, std::uint32_t* rows, int count) {
    ApplyProfile(transform, rows, width, count, static_cast<std::size_t>(width));
  };
}

}  // namespace forms
