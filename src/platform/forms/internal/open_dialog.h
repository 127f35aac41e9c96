// Inside the layer: the desktop's file-open dialog behind the modal seam.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/modal.h"

namespace forms {

std::optional<std::string> ShowOpenDialog(const OpenDialogRequest& request);

}  // namespace forms
