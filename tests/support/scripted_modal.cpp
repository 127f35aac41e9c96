/*
 * Records a dialog's request before answering it from the front of a queue, or by default when
 * none is queued.
 */
#include "support/scripted_modal.h"

#include "platform/runtime/constants.h"

namespace pixmora_test {

int ScriptedModal::MsgBox(const forms::MsgBoxRequest& r) {
  messages.push_back(r);
  // For buttons 36, 36 & 7 is 4, vbYesNo, so the default is vbYes.
  if (msgBoxAnswers.empty())
    return (r.buttons & 7) == forms::vbYesNo || (r.buttons & 7) == forms::vbYesNoCancel ? forms::vbYes : forms::vbOK;
  const int answer = msgBoxAnswers.front();
  msgBoxAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedModal::ShowOpen(const forms::OpenDialogRequest& r) {
  dialogs.push_back(r);
  if (openAnswers.empty()) return std::nullopt;
  auto answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

}  // namespace pixmora_test
