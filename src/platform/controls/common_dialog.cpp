/*
 * Hands the dialog's fields to the current modal seam; FileName changes only when a file was
 * chosen.
 */
#include "platform/controls/common_dialog.h"

#include "platform/runtime/errors.h"
#include "platform/runtime/modal.h"

namespace forms {

void CommonDialog::ShowOpen() {
  const auto chosen = CurrentModalSeam().ShowOpen({DialogTitle, Filter, InitDir, FileName});
  if (!chosen) {
    if (CancelError) Raise(kErrCancel);
    return;
  }
  FileName = *chosen;
}

}  // namespace forms
