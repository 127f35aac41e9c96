#include "loading/command_line.h"

#include "platform/forms.h"
#include "shell/form1.h"

namespace pixmora {

using namespace forms;

void ShowCommandLineFile(const std::string& path) {
  DataObject data = DataObject::OfFiles({path});
  Long effect = 1;
  // As if dropped on the view that is showing; both views run the same steps.
  Dispatch([&] {
    if (Form1.Picture1.Visible())
      Form1.Picture1_OLEDragDrop(data, effect, 0, 0, 0, 0);
    else
      Form1.Image1_OLEDragDrop(data, effect, 0, 0, 0, 0);
  });
}

}  // namespace pixmora
