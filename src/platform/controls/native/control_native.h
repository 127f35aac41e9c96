// The Qt side of controls and menus, for the windows that hold them.
#pragma once

#include <QPointer>
#include <QWidget>
#include <climits>
#include <cmath>

#include "platform/controls/control.h"
#include "platform/controls/menu.h"

class QMenuBar;

namespace forms {

// A position or size set in twips. Qt needs whole pixels; the program reads
// back exactly what it set as long as the pixels have not changed since.
struct TwipsValue {
  Single twips = 0;
  int px = INT_MIN;
  Single read(int currentPx, double twipsPerPixel) const {
    return currentPx == px ? twips : static_cast<Single>(currentPx * twipsPerPixel);
  }
  int set(Single value, double twipsPerPixel) {
    twips = value;
    px = static_cast<int>(std::lround(value / twipsPerPixel));
    return px;
  }
};

double TwipsPerPixelX();
double TwipsPerPixelY();

// What a loaded window offers the controls and menus made on it.
class Container::Site {
 public:
  virtual QWidget* clientArea() = 0;
  virtual QMenuBar* menuBar() = 0;  // made on first use
  virtual void layOut() = 0;        // after the menu bar has changed
  // The window detaches them when it is unloaded.
  virtual void adopt(Control& control) = 0;
  virtual void adopt(Menu& menu) = 0;

 protected:
  ~Site() = default;
};

struct Control::Native {
  QPointer<QWidget> widget;
  TwipsValue left, top, width, height;
};

struct ControlAccess {
  // Creates the control's native side on `owner`'s client area at its design place.
  static void Attach(Control& c, Container& owner, QWidget* widget, Single left, Single top, Single width,
                     Single height);
  // The window is being unloaded: its controls and menus lose their Qt side.
  static void Detach(Control& c);
  static void Detach(Menu& m);
};

}  // namespace forms
