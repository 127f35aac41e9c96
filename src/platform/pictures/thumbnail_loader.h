// The pictures of a page of thumbnails, read together.
//
// Each picture is read on worker threads and kept reduced, by area
// averaging, to the largest size a thumbnail can be drawn at on this screen
// (a fifth of the screen's width by half its height), so a page of large
// pictures does not hold their full-size pixels. Uncompressed bitmaps are
// read straight into the reduced copy; anything else is read with
// `LoadPicture` and then reduced. Either way a file gives the picture or
// the error that `LoadPicture` gives for it. Nothing is kept between
// loaders: every page reads its files again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/pictures/picture.h"

namespace forms {

class ThumbnailLoader {
 public:
  // Starts reading the files at once; an empty path stands for no file.
  explicit ThumbnailLoader(std::vector<std::string> paths);
  // Reading that is still going on is abandoned.
  ~ThumbnailLoader();
  ThumbnailLoader(const ThumbnailLoader&) = delete;
  ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

  // The picture of `path` reduced for a thumbnail, or the error that
  // `LoadPicture(path)` raises for it. Waits for the file when it is still
  // being read; a path that was not given to the constructor, or asked for
  // a second time, is read now.
  Picture LoadThumbnail(const std::string& path);

 private:
  struct Work;
  std::shared_ptr<Work> work_;  // shared with the workers reading for it
};

// What a slot shows for a file that cannot be read: a plain grey field.
Picture ThumbnailPlaceholder();

// The most a thumbnail needs, in device pixels.
int ThumbnailMaxWidth();
int ThumbnailMaxHeight();

}  // namespace forms
