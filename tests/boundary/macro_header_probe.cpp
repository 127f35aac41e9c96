// Program code that names the decoder's header through a macro, which no
// reading of the include lines sees: must not build.
#define PROBE_DECODER "shell/../platform/pictures/bmp/bitmap_decoder.h"
#include PROBE_DECODER

bool ProbeIsBitmap(const bmp::ByteSource& file);
bool ProbeIsBitmap(const bmp::ByteSource& file) { return bmp::Inspect(file, 1).error == bmp::Error::kNone; }
