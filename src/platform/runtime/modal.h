// Every modal interaction (message boxes, the open dialog) goes through one
// seam. The real one shows Qt's dialogs; a test installs a scripted one.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/values.h"

namespace forms {

struct MsgBoxRequest {
  std::string prompt;
  int buttons = 0;  // button set + icon + default button, as MsgBox takes them
  std::string title;
};

struct OpenDialogRequest {
  std::string title;
  std::string filter;    // "description|pattern[|description|pattern...]"
  std::string initDir;   // "" for the dialog's own choice
  std::string fileName;  // the name the dialog starts with
};

class ModalSeam {
 public:
  virtual ~ModalSeam() = default;
  virtual int MsgBox(const MsgBoxRequest& request) = 0;  // the pressed button's value
  // The chosen file's full path, or nothing when cancelled.
  virtual std::optional<std::string> ShowOpen(const OpenDialogRequest& request) = 0;
};

// Installs `seam` for all modal interaction; nullptr goes back to the real one.
void InstallModalSeam(ModalSeam* seam);
ModalSeam& CurrentModalSeam();

// The layer's MsgBox: modal, title defaults to App.Title.
Integer MsgBox(const std::string& prompt, int buttons = 0);
Integer MsgBox(const std::string& prompt, int buttons, const std::string& title);

}  // namespace forms
