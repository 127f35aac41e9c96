/*
 * Runs the open dialog through the current modal seam; a cancel leaves FileName as it was.
 */
#include "common_dialog.h"

#include "errors.h"
#include "modal.h"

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
