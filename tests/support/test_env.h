// Keeps tests away from the user's own folders.
#pragma once

#include <QString>

namespace pixmora_test {

// Points XDG_CONFIG_HOME, XDG_RUNTIME_DIR and HOME below `root`.
void UsePrivateFolders(const QString& root);

// The settings file the program writes under the current XDG_CONFIG_HOME.
QString SettingsFilePath();

}  // namespace pixmora_test
