// A picture as the layer hands it out: `LoadPicture` gives a new,
// independent one on every call; an empty picture shows nothing.
//
// A picture may also stand for pixels that are still being read on another
// thread (a thumbnail, see thumbnail_loader.h). Such a picture is looked at
// on the user-interface thread only: the first look at its pixels, painting
// it or asking its size, waits for them, and from then on it is an ordinary
// picture.
#pragma once

#include <memory>
#include <string>

namespace forms {

struct PictureData;    // the decoded pixels; defined inside the layer
class PendingPixels;   // pixels still on their way; defined inside the layer
struct PictureAccess;  // the layer's look at a picture's state

class Picture {
 public:
  Picture() = default;
  explicit Picture(std::shared_ptr<const PictureData> data) : data_(std::move(data)) {}
  explicit Picture(std::shared_ptr<PendingPixels> pending) : pending_(std::move(pending)) {}

  bool IsEmpty() const noexcept;
  // The file it was read from, as its path was given ("" for none), and
  // whether it is a thumbnail's reduced copy: views name what they show.
  const std::string& SourcePath() const noexcept { return source_; }
  bool IsThumbnail() const noexcept { return thumbnail_; }
  Picture& ReadFrom(std::string path, bool thumbnail) {
    source_ = std::move(path);
    thumbnail_ = thumbnail;
    return *this;
  }
  int PixelWidth() const noexcept;   // 0 when empty
  int PixelHeight() const noexcept;  // 0 when empty
  const std::shared_ptr<const PictureData>& data() const noexcept {
    if (pending_) Resolve();
    return data_;
  }

 private:
  friend struct PictureAccess;
  void Resolve() const noexcept;

  // Until the first look, only `pending_` is set; the look fills `data_`
  // from it and lets it go, which is why both change in const calls.
  mutable std::shared_ptr<const PictureData> data_;
  mutable std::shared_ptr<PendingPixels> pending_;
  std::string source_;
  bool thumbnail_ = false;
};

// Reads a picture file. An empty path gives an empty picture; a missing file
// raises 53, a folder or unreadable file the run time's error for it, content
// that is not a picture 481, a picture over the memory limit 7.
Picture LoadPicture(const std::string& path);

}  // namespace forms
