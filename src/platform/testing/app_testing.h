// Test hooks of the App object: a test build may show another title or version.
#pragma once

#include <string>

namespace forms::testing {

void SetAppTitle(const std::string& title);
void SetAppVersion(int major, int minor, int revision);
void ResetAppIdentity();

}  // namespace forms::testing
