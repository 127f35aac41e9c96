// Thumbnails: pictures reduced, by area averaging, to the largest size a
// thumbnail can be drawn at on this screen (a fifth of the screen's width by
// half its height), so a page of large pictures does not hold their
// full-size pixels. Uncompressed bitmaps are read straight into the reduced
// copy; anything else is read with `LoadPicture` and then reduced.
//
// The files are read on worker threads, several side by side, in the order
// they were asked for; what a page asks for one slot after another is read
// together. Nothing is kept: every call reads its file again.
#pragma once

#include <string>

#include "platform/pictures/picture.h"

namespace forms {

// The picture of `path` reduced for a thumbnail. The file begins to be read
// at once, and the picture comes back before its pixels: the first look at
// them (the slot's paint, its size) waits for them, or reads the file then
// if no worker has begun on it. A file that `LoadPicture(path)` raises an
// error for gives a plain grey placeholder. A picture let go before its
// file was begun on is never read; one let go during its read gives up its
// pixels when the read ends. An empty path gives an empty picture. Called
// on the user-interface thread.
Picture LoadThumbnail(const std::string& path);

// The most a thumbnail needs, in device pixels.
int ThumbnailMaxWidth();
int ThumbnailMaxHeight();

}  // namespace forms
