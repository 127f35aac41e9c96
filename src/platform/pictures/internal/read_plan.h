// What reading a bitmap may cost, decided in one place. From the header's
// layout, the screens and the memory limit it says whether the picture is
// kept whole, kept as an overview and a corner, read into a thumbnail, or
// refused; how many decoded rows are held at once; and every byte the read
// holds (decoded rows, kept copies, the colour profile), all charged
// against the one limit. Every reader of a bitmap asks it, and none works
// any of this out again.
#pragma once

#include <QSize>
#include <cstddef>
#include <optional>

#include "platform/pictures/bmp/bitmap_decoder.h"

namespace forms {

// What the screens allow a view to show, in device pixels.
struct ScreenBound {
  QSize screen;           // the most a view shows: the desktop's, within the memory of two screens
  std::size_t wholeUpTo;  // decoded bytes up to which a picture is kept whole
};

// The screens as the user-interface thread sees them, in device pixels.
struct Desktop {
  QSize largestScreen;
  QSize bounds;  // the rectangle around all screens
};

// For the screens there are now; asked on the user-interface thread.
// Nothing without a screen (a tool). The bound is the whole desktop, as a
// window may span several screens, but the two kept copies never take more
// than four of the largest screen's worth of memory; a picture is kept
// whole up to four of that screen's worth (PIXMORA_WHOLE_PICTURE_MB sets
// it otherwise, in MiB).
std::optional<Desktop> DesktopNow();
std::optional<ScreenBound> ScreenBoundNow();
ScreenBound BoundFor(const Desktop& desktop, std::size_t wholeUpTo);

// The largest thumbnail slot: a fifth of the largest screen's width (five
// columns) by half its height (two rows).
QSize ThumbnailSlotFor(const std::optional<Desktop>& desktop);

enum class ReadKind {
  kWhole,              // decoded whole into the picture
  kOverviewAndCorner,  // bands reduced into an overview, the top left corner copied
  kThumbnail,          // bands reduced into a thumbnail, or decoded into it when it keeps both sides
  kEmbeddedStream,     // a JPEG or PNG stream, for Qt's reader
  kRefused,            // error 7, before any of it is read into memory
};

struct ReadPlan {
  ReadKind kind = ReadKind::kRefused;
  // What is kept: the picture, each of the overview and the corner, or the
  // thumbnail.
  QSize kept;
  // Decoded rows held at once while the picture is reduced (0 when it is
  // decoded straight into what is kept).
  int bandRows = 0;
  // The embedded colour profile is read and applied.
  bool profile = false;
  // All the read holds at once: what is kept, the band, the profile, or an
  // embedded stream in memory. Never more than the limit.
  std::size_t heldBytes = 0;
  // Threads the bands are read on side by side, each holding a band of
  // bandRows rows.
  int threads = 1;
};

// The header of the bitmap in `file`, checked for a plan: a picture over
// `limit` in full is looked at again without it, as what is kept of it may
// still fit, but one that fails even so is refused for its size first.
bmp::Inspection InspectForPlan(const bmp::ByteSource& file, std::size_t limit);

// A picture for the main window (with the screens' bound) or for a tool
// (without one, always whole); an uncompressed one reduced in bands is read
// on up to `cpus` threads, which share the one band's memory.
ReadPlan PlanPictureRead(const bmp::Layout& layout, const std::optional<ScreenBound>& bound, std::size_t limit,
                         unsigned cpus = 1);

// A JPEG stream embedded in a bitmap, `size` as the stream says, for the
// main window: kept whole as a bitmap is (Qt's reader holds it against the
// limit), or as an overview and a corner. Those are averaged from the
// whole decoded picture where it fits in the limit beside them (bandRows
// is then its height); beyond that they come from the reader's own scaled
// decoding (bandRows 0), which holds no more than is kept but is no exact
// average.
ReadPlan PlanEmbeddedJpeg(QSize size, std::size_t streamBytes, const ScreenBound& bound, std::size_t limit);

// A thumbnail for slots of at most `slot`.
ReadPlan PlanThumbnailRead(const bmp::Layout& layout, QSize slot, std::size_t limit);

// How many pixels a side of `side` keeps in a thumbnail for slots of at
// most `slot`. Slots draw their pictures smoothly; the largest one takes in
// every pixel of a side up to twice as long as its own, as it would those
// of a copy averaged down, and smaller ones sample either alike. Only a
// longer side is averaged down, to the slot's: for the others the copy
// cost more than the file's decode, and saved nothing a user could see.
int ThumbnailSide(int side, int slot);

}  // namespace forms
