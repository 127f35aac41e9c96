#include "preview/form2.h"

namespace pixmora {

Form2Type Form2;

Form2Type::Form2Type()
    : Form({.caption = "Form2", .clientWidth = 6135, .clientHeight = 2370, .clientLeft = 2340, .clientTop = 1935}) {}

}  // namespace pixmora
