// For tests only: the Qt objects behind windows, controls and menus, and a
// fresh run of the program's life cycle.
#pragma once

class QWidget;
class QAction;

namespace forms {
class Form;
class Control;
class Menu;
}  // namespace forms

namespace forms::testing {

QWidget* NativeWindow(const Form& form);  // nullptr when not loaded
QWidget* NativeClientArea(const Form& form);
QWidget* NativeWidget(const Control& control);
QAction* NativeAction(const Menu& menu);
bool ProgramEnded();
void ResetProgramEnded();

}  // namespace forms::testing
