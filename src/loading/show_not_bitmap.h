// The message for a file that is not a bitmap, shared by the drop handler
// and the preview's thumbnails.
#pragma once

namespace pixmora {

// The not-a-bitmap message, once.
void ShowNotBitmap();

}  // namespace pixmora
