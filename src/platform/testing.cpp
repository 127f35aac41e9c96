/*
 * Lets tests reach the Qt objects behind forms, controls and menus, with nullptr where the native
 * side is absent, and read or reset the program's ended state.
 */
#include "testing.h"

#include <QAction>

#include "menu_native.h"
#include "native.h"
#include "program_state.h"

namespace forms::testing {

QWidget* NativeWindow(const Form& form) { return WindowOf(form); }
// WindowOf is tested first because client() is called through its result.
QWidget* NativeClientArea(const Form& form) { return WindowOf(form) ? WindowOf(form)->client() : nullptr; }
QWidget* NativeWidget(const Control& control) { return control.native() ? control.native()->widget.data() : nullptr; }
QAction* NativeAction(const Menu& menu) { return menu.native() ? menu.native()->action.data() : nullptr; }
bool ProgramEnded() { return ProgramState::Ended(); }
void ResetProgramEnded() { ProgramState::Reset(); }

}  // namespace forms::testing
