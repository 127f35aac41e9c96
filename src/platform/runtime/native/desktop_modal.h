// For the windows above the ground: the modal seam that shows the desktop's
// own dialogs, used whenever no other seam is installed.
#pragma once

#include "platform/runtime/modal.h"

namespace forms {

void UseDesktopModalSeam(ModalSeam& seam);

}  // namespace forms
