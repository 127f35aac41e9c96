// The preview window as it is laid out before Form_Load, the wiring of its
// events, and what its handlers share.
#include "preview/form2.h"

#include "preview/preview_state.h"

namespace pixmora {

using namespace forms;

Form2Type Form2;

Form2Type::Form2Type()
    : Form({.caption = "Form2", .clientWidth = 6135, .clientHeight = 2370, .clientLeft = 2340, .clientTop = 1935}) {}

void Form2Type::Design() {
  // The slots first: they stay below the buttons. The tab order runs File1,
  // Command1(0), Command1(1), then the filled slots in page order. The
  // window opens with the focus on 次 while it is enabled and on no control
  // otherwise: a slot takes the focus only when the user moves to it, by Tab
  // or the arrow keys, and then shows a frame in the highlight colour.
  constexpr Single kColumnLefts[] = {120, 1320, 2520, 3720, 4920};
  for (int i = 0; i <= 9; ++i) Image1(i).Create(*this, kColumnLefts[i % 5], i <= 4 ? 120 : 1080, 1095, 855);
  File1.Create(*this, 720, 840, 1335, 810);
  Command1(0).Create(*this, "Command1", 1800, 2040, 1095, 255);
  Command1(1).Create(*this, "Command1", 3120, 2040, 1095, 255);

  for (int i = 0; i <= 9; ++i) Image1(i).OnClick([this, i] { Image1_Click(i); });
  for (int i = 0; i <= 1; ++i) Command1(i).OnClick([this, i] { Command1_Click(i); });
  // Paging by keyboard, as a reader of a long folder expects.
  Command1(0).PressedBy(vbKeyPageDown);
  Command1(1).PressedBy(vbKeyPageUp);
}

// Built from the folder the list shows, which stays the folder of the load
// when a later open changes FolderPath. That folder ends in '/' already; the
// doubled separator is read as one.
std::string Form2Type::SlotPath(Long listIndex) const { return File1.Path() + "/" + File1.List(listIndex); }

}  // namespace pixmora
