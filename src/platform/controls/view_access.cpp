/*
 * Null-tolerant access to a view's picture and drop settings: readers fall back to a default
 * picture or 0, writers do nothing.
 */
#include "platform/controls/internal/view_access.h"

namespace forms {

const Picture& ShownPicture(const DropTargetView* view) {
  static const Picture none;
  return view ? view->picture : none;
}

void ShowPicture(DropTargetView* view, Picture picture) {
  if (!view) return;
  // Fitting measures the view's current picture, so the new one goes in first.
  view->showPicture(std::move(picture));
  view->fitToPicture();
  view->update();
}

Integer DropModeOf(const DropTargetView* view) { return view ? view->dropMode : 0; }

void SetDropMode(DropTargetView* view, Integer mode) {
  if (view) view->dropMode = mode.value();
}

void SetDropHandler(DropTargetView* view, OLEDragDropHandler handler) {
  if (view) view->onDrop = std::move(handler);
}

}  // namespace forms
