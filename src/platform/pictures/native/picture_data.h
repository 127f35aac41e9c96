// Inside the layer only: what a Picture holds, and what it waits on while
// its pixels are still being read.
#pragma once

#include <QImage>
#include <exception>
#include <memory>

#include "platform/pictures/picture.h"

namespace forms {

struct PictureData {
  // Ready to paint: Format_RGB32 when opaque, Format_ARGB32_Premultiplied with
  // alpha, in the display's colour space. (Format_ARGB32 with alpha for the
  // tools that ask for straight colours.)
  QImage image;
  // For what stands in for a file that could not be read (a thumbnail's
  // placeholder): the exception its read ended with, as it was raised.
  std::exception_ptr failure;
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
