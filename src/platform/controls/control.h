// What every control of a window shares: its place and size in twips (read
// back unrounded as they were set), visibility and the enabled state. A
// control exists on the screen only while its window is loaded.
#pragma once

#include <memory>

#include "platform/runtime/values.h"

namespace forms {

class Control;
class Menu;

// What controls and menus are made on: a loaded window. The windows
// themselves are built above the controls, on this.
class Container {
 public:
  class Site;                      // the Qt side; inside the layer only
  virtual Site* site() const = 0;  // nullptr while the window is not loaded

 protected:
  Container() = default;
  ~Container() = default;
};

class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Single Left() const;
  void Left(Single twips);
  Single Top() const;
  void Top(Single twips);
  Single Width() const;
  void Width(Single twips);
  Single Height() const;
  void Height(Single twips);
  void Move(Single left, Single top, Single width, Single height);

  bool Visible() const;
  void Visible(bool visible);
  bool Enabled() const;
  void Enabled(bool enabled);

  bool IsCreated() const;

  struct Native;  // the Qt side; inside the layer only
  Native* native() const { return native_.get(); }

 protected:
  Control();
  virtual ~Control();
  // Called by the layer when the window is unloaded.
  void Detach();
  friend struct ControlAccess;

  std::unique_ptr<Native> native_;
};

}  // namespace forms
