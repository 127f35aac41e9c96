#include "platform/runtime/dispatch.h"

#include "platform/runtime/constants.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/modal.h"
#include "platform/runtime/native/dispatched_step.h"

namespace forms {
namespace {

void ShowRunTimeError(int number, const std::string& description) {
  MsgBox("実行時エラー '" + std::to_string(number) + "':\n\n" + description, vbCritical | vbOKOnly);
}

}  // namespace

void Dispatch(const std::function<void()>& handler) {
  // The run time would end the program here; a viewer that dies on one bad
  // event loses the user's work for nothing, so it reports and goes on.
  try {
    const DispatchedStep step;
    handler();
  } catch (...) {
    const Error error = CurrentError();
    ShowRunTimeError(error.Number(), error.Description());
  }
}

}  // namespace forms
