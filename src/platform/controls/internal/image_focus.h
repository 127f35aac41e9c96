// Inside the layer: how the pictures of a window that answer a click take
// the keyboard focus, and what a screen reader is told of them.
#pragma once

#include <Qt>

namespace forms {

class ImageView;

// Puts the pictures beside `picture` that take the focus after the window's
// other controls in the tab order, in the order they were made: a window
// opens with the focus on its first control, and Tab goes on to the
// pictures.
void TabToPicturesLast(const ImageView& picture);

// The picture beside `picture` that an arrow key moves to: Left and Right go
// to the previous and next one in tab order, Up and Down to the nearest one
// in the row above or below. Null where there is none.
ImageView* NeighbourOf(const ImageView& picture, Qt::Key arrow);

// Screen readers hear a picture that answers a click as a button they can
// press.
void UseImageAccessibility();

}  // namespace forms
