// Program code that calls the decoder past LoadPicture: must not build.
#include "platform/pictures/bmp/bitmap_decoder.h"

bool ProbeIsBitmap(const bmp::ByteSource& file);
bool ProbeIsBitmap(const bmp::ByteSource& file) { return bmp::Inspect(file, 1).error == bmp::Error::kNone; }
