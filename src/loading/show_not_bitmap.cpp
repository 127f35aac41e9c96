#include "loading/module1.h"
#include "platform/forms.h"

namespace pixmora {

void ShowNotBitmap() { forms::MsgBox("BMPファイルではありません", forms::vbCritical + forms::vbOKOnly, "Pixmora"); }

}  // namespace pixmora
