// A straight line drawn on a window's client area between two points given in
// twips. It takes no clicks and no focus.
#pragma once

#include "platform/controls/control.h"

namespace forms {

// BorderStyle of a line.
inline constexpr int vbTransparent = 0;
inline constexpr int vbBSSolid = 1;
inline constexpr int vbBSDash = 2;
inline constexpr int vbBSDot = 3;
inline constexpr int vbBSDashDot = 4;
inline constexpr int vbBSDashDotDot = 5;
inline constexpr int vbBSInsideSolid = 6;

// Not a Control for its users: a line has end points, not a place and size.
class Line : private Control {
 public:
  Line() = default;
  void Create(Container& owner, Single x1, Single y1, Single x2, Single y2);

  Single X1() const;
  void X1(Single twips);
  Single Y1() const;
  void Y1(Single twips);
  Single X2() const;
  void X2(Single twips);
  Single Y2() const;
  void Y2(Single twips);

  Long BorderColor() const;  // &H00BBGGRR; black at first
  void BorderColor(Long color);
  Integer BorderStyle() const;  // vbBSSolid at first
  void BorderStyle(Integer style);
  Integer BorderWidth() const;  // in pixels, 1 at first; a wide line grows right and down from its points
  void BorderWidth(Integer pixels);

  using Control::IsCreated;
  using Control::Visible;
};

}  // namespace forms
