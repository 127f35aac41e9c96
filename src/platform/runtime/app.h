// The layer's global App and Screen objects.
#pragma once

#include <string>

#include "platform/runtime/values.h"

namespace forms {

struct AppObject {
  std::string Title() const;  // a build setting
  Integer Major() const;      // from the build's version record
  Integer Minor() const;
  Integer Revision() const;
  std::string Path() const;  // folder of the running program
};
extern AppObject App;

struct ScreenObject {
  // The primary screen in twips (logical pixels x 1440 / logical DPI).
  Single Width() const;
  Single Height() const;
  Single TwipsPerPixelX() const;
  Single TwipsPerPixelY() const;
};
extern ScreenObject Screen;

}  // namespace forms
