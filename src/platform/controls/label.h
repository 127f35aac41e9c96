// A text on a window that the user cannot edit or focus. Long text wraps
// within the label's width; what does not fit is cut off.
#pragma once

#include <string>

#include "platform/controls/control.h"

namespace forms {

class Label : public Control {
 public:
  Label() = default;
  void Create(Container& owner, const std::string& caption, Single left, Single top, Single width, Single height);

  std::string Caption() const;
  void Caption(const std::string& caption);  // shown as it is: "&" marks nothing
  // Colours are &H00BBGGRR, as the run time writes them.
  Long ForeColor() const;
  void ForeColor(Long color);
};

}  // namespace forms
