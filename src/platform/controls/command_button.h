#pragma once

#include <functional>
#include <string>

#include "platform/controls/control.h"

namespace forms {

class CommandButton : public Control {
 public:
  CommandButton() = default;
  void Create(Container& owner, const std::string& caption, Single left, Single top, Single width, Single height);

  std::string Caption() const;
  void Caption(const std::string& caption);  // "&S" marks the access key
  bool Default() const;
  void Default(bool on);  // Enter presses it while no other button has the focus
  bool Cancel() const;
  void Cancel(bool on);  // Esc presses it
  void SetFocus();
  // `key` (vbKeyPageDown, ...) anywhere in the window presses the button too,
  // whichever control has the focus, while the button is enabled.
  void PressedBy(int key);
  void OnClick(std::function<void()> handler);
};

}  // namespace forms
