// Included first by every header under an internal/ folder of the forms
// layer, and by its test hooks. The layer's own files (and its tests) are
// built with PIXMORA_PLATFORM_INTERNAL; the program's folders are not, so a
// handler that reaches past the public headers fails to build.
#pragma once

#ifndef PIXMORA_PLATFORM_INTERNAL
#error "an internal header of the forms layer: the program uses the public headers only"
#endif
