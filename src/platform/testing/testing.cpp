#include "platform/testing/testing.h"

#include <QAction>

#include "platform/controls/internal/menu_native.h"
#include "platform/controls/internal/native.h"
#include "platform/runtime/internal/program_state.h"

namespace forms::testing {

QWidget* NativeWindow(const Form& form) { return WindowOf(form); }
QWidget* NativeClientArea(const Form& form) { return WindowOf(form) ? WindowOf(form)->client() : nullptr; }
QWidget* NativeWidget(const Control& control) { return control.native() ? control.native()->widget.data() : nullptr; }
QAction* NativeAction(const Menu& menu) { return menu.native() ? menu.native()->action.data() : nullptr; }
bool ProgramEnded() { return ProgramState::Ended(); }
void ResetProgramEnded() { ProgramState::Reset(); }

}  // namespace forms::testing
