// The one test double: stands in for every modal dialog (message boxes and
// the open dialog), because a modal dialog blocks the test that opened it.
// It records what was asked and answers from queues.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/modal.h"

namespace pixmora_test {

class ScriptedModal : public forms::ModalSeam {
 public:
  ScriptedModal() { forms::InstallModalSeam(this); }
  ~ScriptedModal() override { forms::InstallModalSeam(nullptr); }

  std::vector<forms::MsgBoxRequest> messages;
  std::vector<forms::OpenDialogRequest> dialogs;
  std::deque<int> msgBoxAnswers;                       // default: the first button (OK / Yes)
  std::deque<std::optional<std::string>> openAnswers;  // default: cancel

  int MsgBox(const forms::MsgBoxRequest& r) override;
  std::optional<std::string> ShowOpen(const forms::OpenDialogRequest& r) override;
};

}  // namespace pixmora_test
