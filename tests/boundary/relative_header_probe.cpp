// Program code that reaches into the layer by a path relative to its own
// file, which the compiler takes before any include root: it builds, and the
// check of the headers it used refuses it.
#include "../../src/platform/pictures/internal/picture_limit.h"

bool ProbeFitsInMemory(std::size_t bytes);
bool ProbeFitsInMemory(std::size_t bytes) { return bytes <= forms::PictureMemoryLimit(); }
