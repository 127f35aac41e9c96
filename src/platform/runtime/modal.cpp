/*
 * Picks who answers a message box: the installed seam if there is one, otherwise the desktop's.
 * Both are kept as plain pointers and not deleted here, so a seam must outlive its use.
 */
#include "platform/runtime/modal.h"

#include "platform/runtime/app.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/native/desktop_modal.h"

namespace forms {
namespace {

ModalSeam* installed = nullptr;
ModalSeam* desktop = nullptr;

}  // namespace

void InstallModalSeam(ModalSeam* seam) { installed = seam; }
void UseDesktopModalSeam(ModalSeam& seam) { desktop = &seam; }

ModalSeam& CurrentModalSeam() {
  if (installed) return *installed;
  // Only a program without windows gets here, and it has nothing to ask.
  if (!desktop) Raise(kErrInternal, "no dialogs before the program has started");
  return *desktop;
}

// The title is read at each call, so a changed one shows in the next box.
Integer MsgBox(const std::string& prompt, int buttons) { return MsgBox(prompt, buttons, App.Title()); }
Integer MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  return CurrentModalSeam().MsgBox({prompt, buttons, title});
}

}  // namespace forms
