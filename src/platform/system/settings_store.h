// The per-user settings store: text values under an application, a section
// and a key, in $XDG_CONFIG_HOME/<application>/<application>.conf.
#pragma once

#include <string>

namespace forms {

// The stored text, or `defaultValue` when the key is absent or the file
// cannot be read as ours.
std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue = {});

// Stores the text at once; the file is replaced atomically. A store that
// cannot be written (read-only, or a file that is not ours) is left as it is.
void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value);

}  // namespace forms
