#include "about/frm_about.h"
#include "shell/form1.h"

namespace pixmora {

// Modeless and without an owner: the main window stays usable, and a second
// Version only brings the open box to the front.
void Form1Type::mnuVersion_Click() { frmAbout.Show(); }

}  // namespace pixmora
