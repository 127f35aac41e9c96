// A view that shows its picture at the picture's own size from the top left
// corner: one picture pixel on one device pixel, so pictures stay crisp on a
// scaled desktop. With AutoSize it takes the picture's size.
#pragma once

#include <functional>

#include "platform/controls/control.h"
#include "platform/controls/data_object.h"
#include "platform/pictures/picture.h"

namespace forms {

using OLEDragDropHandler =
    std::function<void(DataObject& Data, Long& Effect, Integer Button, Integer Shift, Single x, Single y)>;

// BorderStyle of a picture box.
inline constexpr int vbBSNone = 0;
inline constexpr int vbFixedSingle = 1;

class PictureBox : public Control {
 public:
  PictureBox() = default;
  void Create(Container& owner, Single left, Single top, Single width, Single height);

  const Picture& GetPicture() const;
  void SetPicture(Picture picture);

  bool AutoSize() const;
  void AutoSize(bool on);  // the box takes its picture's size, plus its border

  // vbBSNone (the view's own default) or vbFixedSingle, a sunken frame two
  // pixels wide around the picture.
  Integer BorderStyle() const;
  void BorderStyle(Integer style);

  Integer OLEDropMode() const;
  void OLEDropMode(Integer mode);
  void OnOLEDragDrop(OLEDragDropHandler handler);
};

}  // namespace forms
