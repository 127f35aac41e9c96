// A windowless picture view. With Stretch the picture fills the control,
// width and height scaled independently; without it the control takes the
// picture's size.
#pragma once

#include <functional>

#include "platform/controls/control.h"
#include "platform/controls/data_object.h"
#include "platform/controls/picture_box.h"
#include "platform/pictures/picture.h"

namespace forms {

class Image : public Control {
 public:
  Image() = default;
  void Create(Container& owner, Single left, Single top, Single width, Single height);

  const Picture& GetPicture() const;
  void SetPicture(Picture picture);

  bool Stretch() const;
  void Stretch(bool on);

  Integer OLEDropMode() const;
  void OLEDropMode(Integer mode);
  void OnOLEDragDrop(OLEDragDropHandler handler);
  void OnClick(std::function<void()> handler);
};

}  // namespace forms
