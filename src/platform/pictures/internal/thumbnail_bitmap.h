// A bitmap read straight into a reduced copy: rows are decoded a band at a
// time and area-averaged into the smaller picture as they come, so the
// full-size picture never exists in memory.
#pragma once

#include <QImage>
#include <QSize>
#include <optional>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/read_plan.h"

namespace forms {

// What reading a thumbnail of a file takes, before any of it is read.
struct PlannedThumbnail {
  // kNotBitmap for a file that is no bitmap; another error for a bitmap
  // this path does not read, which `LoadPicture` then reads, and says what
  // is wrong with it.
  bmp::Error error = bmp::Error::kNotBitmap;
  bmp::Layout layout;
  ReadPlan plan;
};

// The plan for a thumbnail of the bitmap in `file` for slots of at most
// `slot`, within the picture memory limit.
PlannedThumbnail PlanBitmapThumbnail(const bmp::ByteSource& file, QSize slot);

// The thumbnail `planned` (a kThumbnail plan) describes: each side as
// ThumbnailSide says, reduced by area averaging, the embedded profile
// applied to the rows before they are averaged (a picture that keeps both
// sides is decoded straight into its thumbnail). Nothing when the decoder
// fails, or the memory cannot be had.
std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, const PlannedThumbnail& planned);

}  // namespace forms
