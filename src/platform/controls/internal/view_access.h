// What PictureBox and Image share of the views behind them. Each takes the
// control's view, nullptr before the control is created, when nothing is
// read or changed.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/data_object.h"
#include "platform/controls/native/control_native.h"
#include "platform/controls/native/views.h"
#include "platform/pictures/picture.h"

namespace forms {

template <class View>
View* ViewOf(const Control& control) {
  return control.native() ? static_cast<View*>(control.native()->widget.data()) : nullptr;
}

const Picture& ShownPicture(const DropTargetView* view);  // an empty picture without a view
void ShowPicture(DropTargetView* view, Picture picture);
Integer DropModeOf(const DropTargetView* view);
void SetDropMode(DropTargetView* view, Integer mode);
void SetDropHandler(DropTargetView* view, OLEDragDropHandler handler);

}  // namespace forms
