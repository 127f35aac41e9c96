// Program code that climbs from its own folders' include root into a folder
// of the layer: must not build.
#include "shell/../platform/pictures/internal/picture_limit.h"

bool ProbeFitsInMemory(std::size_t bytes);
bool ProbeFitsInMemory(std::size_t bytes) { return bytes <= forms::PictureMemoryLimit(); }
