// The per-user settings store: text values under an application, a section
// and a key, in $XDG_CONFIG_HOME/<application>/<application>.conf.
#pragma once

#include <string>

namespace forms {

// The stored text, or `defaultValue` when the key is absent or the file
// cannot be read as ours: not a regular file (a pipe, a folder), larger than
// a settings file of ours could be, or not in our format. Values are bytes,
// as they were stored (a folder's path need not be UTF-8).
std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue = {});

// Stores the text at once; the file is replaced atomically, everything else
// in it kept as it was. A file that is not ours is left as it is. A store
// that cannot be written (read-only, or another writer's lock still there
// after a moment's wait) is left as it is too, and this run goes on reading
// the value written.
void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value);

}  // namespace forms
