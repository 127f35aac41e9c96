// The viewer's persisted choices: one row per key, with its default, and the
// exact comparisons that read them. Nothing else names a key or a value.
#pragma once

#include <string>

namespace pixmora::settings {

inline constexpr const char* kAppName = "Pixmora";
inline constexpr const char* kSection = "Setting";

struct Key {
  const char* name;
  const char* defaultValue;
};

inline constexpr Key Target{"Target", "Image"};  // display mode
inline constexpr Key Preview{"Preview", "Off"};  // preview switch
inline constexpr Key Folder{"Folder", ""};       // folder of the file last chosen

inline constexpr const char* kTargetImage = "Image";
inline constexpr const char* kTargetPicture = "Picture";
inline constexpr const char* kPreviewOn = "On";
inline constexpr const char* kPreviewOff = "Off";

std::string Read(const Key& key);
void Write(const Key& key, const std::string& value);

// Only the exact texts count: case and spaces matter.
inline bool SelectsImageMode(const std::string& target) { return target == kTargetImage; }
inline bool SwitchesPreviewOn(const std::string& preview) { return preview == kPreviewOn; }

}  // namespace pixmora::settings
