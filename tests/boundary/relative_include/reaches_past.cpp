// Program code that reaches into the layer by a path relative to its own
// folder, which no include root can stop: the include check refuses it.
#include "../../../src/platform/controls/internal/menu_native.h"
