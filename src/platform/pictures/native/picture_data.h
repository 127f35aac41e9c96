// Inside the layer only: what a Picture holds, and what it waits on while
// its pixels are still being read.
#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <exception>
#include <memory>

#include "platform/pictures/picture.h"

namespace forms {

struct PictureData {
  // Ready to paint: Format_RGB32 when opaque, Format_ARGB32_Premultiplied with
  // alpha, in the display's colour space. (Format_ARGB32 with alpha for the
  // tools that ask for straight colours.) Null for a picture too large to
  // keep whole.
  QImage image;
  // A picture too large to keep whole keeps only what a view can show of
  // it, no view being larger than the screen: the whole picture reduced by
  // area averaging to at most the largest screen, for the stretched view,
  // and its top left corner as large as that screen, at full resolution,
  // for the view at its own size. `wholeSize` is the picture's own size.
  QSize wholeSize;
  QImage overview;
  QImage corner;
  // For what stands in for a file that could not be read (a thumbnail's
  // placeholder): the exception its read ended with, as it was raised.
  std::exception_ptr failure;

  bool isNull() const { return image.isNull() && overview.isNull(); }
  QSize size() const { return image.isNull() ? wholeSize : image.size(); }
  // What the stretched view scales, and what the view at the picture's own
  // size draws from its top left corner.
  const QImage& stretched() const { return image.isNull() ? overview : image; }
  const QImage& atOwnSize() const { return image.isNull() ? corner : image; }
  // The memory the pixels take.
  std::size_t keptBytes() const {
    return static_cast<std::size_t>(image.sizeInBytes() + overview.sizeInBytes() + corner.sizeInBytes());
  }
};

// Pixels on their way, for the pictures that stand for them. The last such
// picture to go lets them go, whether or not they have arrived.
class PendingPixels {
 public:
  PendingPixels() = default;
  PendingPixels(const PendingPixels&) = delete;
  PendingPixels& operator=(const PendingPixels&) = delete;
  virtual ~PendingPixels() = default;

  // The pixels, waited for or read here and now; the same pixels on every
  // call. Called on the user-interface thread.
  virtual std::shared_ptr<const PictureData> Await() noexcept = 0;
};

}  // namespace forms
