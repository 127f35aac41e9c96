#include "shell/form1.h"

namespace pixmora {

void Form1Type::mnuVersion_Click() {}

}  // namespace pixmora
