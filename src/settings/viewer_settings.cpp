/*
 * Passes each read and write to the settings store under one application name and section; reads
 * add the key's default.
 */
#include "settings/viewer_settings.h"

#include "platform/system/settings_store.h"

namespace pixmora::settings {

std::string Read(const Key& key) { return forms::GetSetting(kAppName, kSection, key.name, key.defaultValue); }

void Write(const Key& key, const std::string& value) { forms::SaveSetting(kAppName, kSection, key.name, value); }

}  // namespace pixmora::settings
