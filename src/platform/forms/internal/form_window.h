// The Qt side of a form: its window, and the controls and menus made on it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/controls/native/control_native.h"
#include "platform/forms/form.h"

// A top-level Qt widget stacks an optional menu bar over a client area and passes Qt's resize,
// show and close events to the form's handlers through FormAccess. Load makes the window and its
// Native record together. FinishUnload detaches the controls and menus, drops the record, and only
// then hides the window and deletes it later, as it may be inside its own event.
class QMenuBar;

namespace forms {

class FormWindow : public QWidget, public Container::Site {
 public:
  FormWindow(Form& form, BorderStyle border);
  Form& form() const { return form_; }
  QMenuBar* menuBar() override;  // made on first use
  QWidget* client() const { return client_; }
  int menuBarHeight() const;
  void layoutChildren();
  // 0 x 0 while hidden, so an outer size set before the first show is applied as the inner size
  // until fitFrame corrects it.
  QSize frameMargins() const;

  QWidget* clientArea() override { return client_; }
  void layOut() override { layoutChildren(); }
  void adopt(Control& control) override;
  void adopt(Menu& menu) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  Form& form_;
  QMenuBar* menuBar_ = nullptr;
  QWidget* client_ = nullptr;
  void fitFrame();
  void giveFirstFocus();

  bool shownOnce_ = false;
  bool wasMinimized_ = false;
  // Keeps fitFrame to one correction: a width set to 400 pixels with 10 of frame becomes 390
  // inside.
  bool frameFitted_ = false;
};

struct Form::Native {
  QPointer<FormWindow> window;
  std::vector<Control*> controls;
  std::vector<Menu*> menus;
  TwipsValue left, top, width, height;
  // Set before the controls are detached, so an unload request arriving meanwhile returns at once.
  bool unloading = false;
};

// Lets the layer reach the protected parts of forms.
struct FormAccess {
  static void Resize(Form& f);
  static void QueryUnloadAndClose(Form& f, int unloadMode, bool* cancelled);
  static void FinishUnload(Form& f);
};

FormWindow* WindowOf(const Form& form);

}  // namespace forms
