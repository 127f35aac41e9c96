// The program's name and version as App reports them: the build's, unless
// a test build has set others.
#pragma once

#include <string>

namespace forms {

struct AppIdentity {
  std::string title;
  int major = 0;
  int minor = 0;
  int revision = 0;
};

AppIdentity BuiltAppIdentity();
AppIdentity& CurrentAppIdentity();  // the build's until it is changed

}  // namespace forms
