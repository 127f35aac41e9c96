// Inside the layer only: the Qt side of windows and controls.
#pragma once

#include "platform/internal_only.h"

#include <QPointer>
#include <QWidget>
#include <climits>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/menu.h"
#include "platform/runtime/form.h"

class QMenuBar;
class QAction;
class QMenu;

namespace forms {

// A position or size set in twips. Qt needs whole pixels; the program reads
// back exactly what it set as long as the pixels have not changed since.
struct TwipsValue {
  Single twips = 0;
  int px = INT_MIN;
  Single read(int currentPx, double twipsPerPixel) const {
    return currentPx == px ? twips : static_cast<Single>(currentPx * twipsPerPixel);
  }
  int set(Single value, double twipsPerPixel) {
    twips = value;
    px = static_cast<int>(std::lround(value / twipsPerPixel));
    return px;
  }
};

double TwipsPerPixelX();
double TwipsPerPixelY();

class FormWindow : public QWidget {
 public:
  FormWindow(Form& form, BorderStyle border);
  Form& form() const { return form_; }
  QMenuBar* menuBar();  // made on first use
  QWidget* client() const { return client_; }
  int menuBarHeight() const;
  void layoutChildren();
  QSize frameMargins() const;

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

  bool shownOnce_ = false;
  bool wasMinimized_ = false;
  bool frameFitted_ = false;
};

struct Form::Native {
  QPointer<FormWindow> window;
  std::vector<Control*> controls;
  std::vector<Menu*> menus;
  TwipsValue left, top, width, height;
  bool unloading = false;
};

struct Control::Native {
  Form* owner = nullptr;
  QPointer<QWidget> widget;
  TwipsValue left, top, width, height;
};

// Lets the layer reach the protected parts of forms and controls.
struct FormAccess {
  static void Resize(Form& f);
  static void QueryUnloadAndClose(Form& f, int unloadMode, bool* cancelled);
  static void FinishUnload(Form& f);
  static void Register(Form& f, Control& c);
  static void Register(Form& f, Menu& m);
};

struct ControlAccess {
  // Creates the control's native side on `owner`'s client area at its design place.
  static void Attach(Control& c, Form& owner, QWidget* widget, Single left, Single top, Single width, Single height);
};

FormWindow* WindowOf(const Form& form);

}  // namespace forms
