/*
 * Puts up a critical-style box with a lone OK button.
 */
#include "loading/show_not_bitmap.h"
#include "platform/forms.h"

namespace pixmora {

void ShowNotBitmap() { forms::MsgBox("BMPファイルではありません", forms::vbCritical + forms::vbOKOnly, "Pixmora"); }

}  // namespace pixmora
