// A picture as the forms run time hands it out: `LoadPicture` gives a new,
// independent one on every call; an empty picture shows nothing.
#pragma once

#include <memory>
#include <string>

namespace forms {

struct PictureData;  // the decoded pixels; defined inside the layer

class Picture {
 public:
  Picture() = default;
  explicit Picture(std::shared_ptr<const PictureData> data) : data_(std::move(data)) {}

  bool IsEmpty() const noexcept;
  int PixelWidth() const noexcept;   // 0 when empty
  int PixelHeight() const noexcept;  // 0 when empty
  const std::shared_ptr<const PictureData>& data() const noexcept { return data_; }

 private:
  std::shared_ptr<const PictureData> data_;
};

// Reads a picture file. An empty path gives an empty picture; a missing file
// raises 53, a folder or unreadable file the run time's error for it, content
// that is not a picture 481, a picture over the memory limit 7.
Picture LoadPicture(const std::string& path);

}  // namespace forms
