#include "platform/forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/controls/native/views.h"
#include "platform/forms/internal/desktop_dialogs.h"
#include "platform/forms/internal/dialog_owner.h"
#include "platform/forms/internal/form_registry.h"
#include "platform/forms/internal/form_window.h"
#include "platform/forms/internal/program_state.h"
#include "platform/runtime/app.h"
#include "platform/runtime/constants.h"
#include "platform/runtime/dispatch.h"
#include "platform/system/native/taskbar.h"

namespace forms {

FormsCollection Forms;

namespace {
// Holds plain pointers in load order and owns none of them. Load appends, FinishUnload removes.
std::vector<Form*>& LoadedForms() {
  static std::vector<Form*> forms;
  return forms;
}
}  // namespace

// Gives the live list, not a copy: a load or unload during a caller's loop changes it.
const std::vector<Form*>& LoadedFormsInOrder() { return LoadedForms(); }

int FormsCollection::Count() const { return static_cast<int>(LoadedForms().size()); }

// Null when the form is not loaded, and also when Qt has already destroyed the window, since the
// QPointer then clears itself.
FormWindow* WindowOf(const Form& form) { return form.native() ? form.native()->window.data() : nullptr; }

// ---- FormWindow ----

FormWindow::FormWindow(Form& form, BorderStyle border) : QWidget(nullptr), form_(form) {
  // Closing only hides the window; its deletion is left to FinishUnload and the form's destructor.
  setAttribute(Qt::WA_DeleteOnClose, false);
  client_ = new QWidget(this);
  client_->setObjectName("client");
  if (border == BorderStyle::FixedDialog) {
    // A plain window, not a Qt::Dialog: on X11 Qt makes a dialog without a
    // parent transient for the whole program, and desktops then keep it above
    // the other windows. A form has no owner.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
  }
}

QMenuBar* FormWindow::menuBar() {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    // The client area moves down at once, so sizes read after this already allow for the bar.
    layoutChildren();
  }
  return menuBar_;
}

int FormWindow::menuBarHeight() const {
  if (!menuBar_) return 0;
  // A narrow window can wrap the bar onto more rows, so the height depends on the width; the size
  // hint stands in when no positive height is given.
  const int h = menuBar_->heightForWidth(width());
  return h > 0 ? h : menuBar_->sizeHint().height();
}

void FormWindow::layoutChildren() {
  const int top = menuBarHeight();
  if (menuBar_) menuBar_->setGeometry(0, 0, width(), top);
  // A window lower than its menu bar gets an empty client area: height 20 with a bar of 24 gives
  // 0, not -4.
  client_->setGeometry(0, top, width(), std::max(0, height() - top));
}

QSize FormWindow::frameMargins() const {
  // Before the window is shown its frame is unknown and counts as nothing, so an outer size set
  // then is applied whole to the inside; fitFrame corrects it later.
  if (!isVisible()) return {0, 0};
  return frameGeometry().size() - size();
}

// The outer size set before the first display could not count the frame,
// which the desktop adds only then: take it off the inside once it is known.
void FormWindow::fitFrame() {
  if (frameFitted_ || !isVisible()) return;
  const QSize margins = frameMargins();
  // The frame may not be known yet; the flag stays unset and a later move or resize event tries
  // again.
  if (margins.isNull()) return;
  // Set before the resize below, whose own resize event calls this method again.
  frameFitted_ = true;
  const Form::Native* n = form_.native();
  if (!n) return;
  QSize inner = size();
  // Only a size still exactly as it was set is corrected. With 400 px asked for and a frame 8 px
  // wide, the inside goes from 400 to 392; an inside already at 392 differs from 400 and is left
  // alone.
  if (n->width.px != INT_MIN && inner.width() == n->width.px)
    inner.setWidth(std::max(1, n->width.px - margins.width()));
  if (n->height.px != INT_MIN && inner.height() == n->height.px)
    inner.setHeight(std::max(1, n->height.px - margins.height()));
  if (inner != size()) resize(inner);
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  fitFrame();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitFrame();
  layoutChildren();
  // Sizes set before the first display do not run Form_Resize; showEvent runs it once for them.
  // The children are laid out first, so the handler reads the new client size.
  if (shownOnce_) FormAccess::Resize(form_);
}

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shownOnce_) {
    // A fixed dialog has no task-bar entry; the request must be on the
    // window before it is mapped, which comes right after this event.
    if (windowFlags() & Qt::MSWindowsFixedSizeDialogHint) KeepOffTaskbar(this);
    shownOnce_ = true;
    fitFrame();
    layoutChildren();
    FormAccess::Resize(form_);  // the resize of the first display
    giveFirstFocus();
  }
}

// Qt would give a window's first focus to the first control that Tab stops
// at, which may be a picture: Space or Enter would then open it before the
// user ever chose it. Pictures take the focus only when the user moves to
// them; with no other control that can take it, the window itself holds the
// focus, and Tab goes on from there.
void FormWindow::giveFirstFocus() {
  if (focusWidget()) return;  // the form's load chose one
  for (QWidget* w = client_->nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (!client_->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus)) continue;
    if (!w->isEnabled() || !w->isVisibleTo(this) || dynamic_cast<ImageView*>(w)) continue;
    w->setFocus(Qt::ActiveWindowFocusReason);
    return;
  }
  client_->setFocus(Qt::ActiveWindowFocusReason);
}

void FormWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) NoteActiveWindow(this);
  if (event->type() == QEvent::WindowStateChange) {
    const bool minimized = isMinimized();
    // Maximising also sends this event, but only a change into or out of the minimised state
    // counts here. Form_Resize then sees a scale size of 0 x 0, or the real one again.
    if (minimized != wasMinimized_ && shownOnce_) {
      wasMinimized_ = minimized;
      FormAccess::Resize(form_);
    }
    wasMinimized_ = minimized;
  }
}

void FormWindow::closeEvent(QCloseEvent* event) {
  bool cancelled = false;
  // A form that is already unloaded or unloading leaves cancelled false, so the close is accepted.
  FormAccess::QueryUnloadAndClose(form_, vbFormControlMenu, &cancelled);
  if (cancelled)
    event->ignore();
  else
    event->accept();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  // Enter presses the focused button, else the default one; Esc the cancel one.
  const auto buttons = client_->findChildren<QPushButton*>();
  // Clicks the first visible, enabled button that matches and tells whether there was one, so a
  // key gives at most one click. A focused but disabled button gives false, and the default button
  // is not tried in its place.
  auto press = [&](auto&& which) {
    for (QPushButton* b : buttons)
      if (which(b) && b->isVisible() && b->isEnabled()) {
        b->click();
        return true;
      }
    return false;
  };
  bool handled = false;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    handled = focused ? press([&](QPushButton* b) { return b == focused; })
                      : press([](QPushButton* b) { return b->isDefault(); });
  } else if (event->key() == Qt::Key_Escape) {
    handled = press([](QPushButton* b) { return b->property("pixmoraCancel").toBool(); });
  }
  if (!handled) QWidget::keyPressEvent(event);
}

// ---- FormAccess ----

void FormAccess::Resize(Form& f) {
  Dispatch([&] { f.Form_Resize(); });
}

void FormAccess::QueryUnloadAndClose(Form& f, int unloadMode, bool* cancelled) {
  *cancelled = false;
  // An unload asked for while one is under way does nothing, and the handler is not asked again.
  if (!f.native_ || f.native_->unloading) return;
  Integer cancel = 0;
  Dispatch([&] { f.Form_QueryUnload(cancel, unloadMode); });
  if (cancel != 0) {
    *cancelled = true;
    return;
  }
  // Form_QueryUnload may itself have unloaded the form; FinishUnload tests for that again.
  FinishUnload(f);
}

void FormAccess::FinishUnload(Form& f) {
  if (!f.native_ || f.native_->unloading) return;
  f.native_->unloading = true;
  // Controls and menus are detached while the window and the native state still exist.
  for (Control* c : f.native_->controls) ControlAccess::Detach(*c);
  for (Menu* m : f.native_->menus) ControlAccess::Detach(*m);
  // From here the form counts as not loaded, while the local pointer keeps the window within reach
  // until the end of this function.
  auto native = std::move(f.native_);
  auto& loaded = LoadedForms();
  loaded.erase(std::remove(loaded.begin(), loaded.end(), &f), loaded.end());
  f.mousePointer_ = 0;
  if (FormWindow* w = native->window.data()) {
    w->hide();
    w->deleteLater();  // the window may be inside its own event right now
  }
  // Tested after the form has left the list, so unloading the only loaded form gets here with an
  // empty one.
  if (loaded.empty()) ProgramState::LastWindowUnloaded();
}

void FormWindow::adopt(Control& control) { form_.native()->controls.push_back(&control); }
void FormWindow::adopt(Menu& menu) { form_.native()->menus.push_back(&menu); }

// ---- Form ----

// A program with windows answers its modal requests with the desktop's dialogs.
Form::Form(FormDesign design) : design_(std::move(design)) { UseDesktopDialogs(); }

Container::Site* Form::site() const { return WindowOf(*this); }

Form::~Form() {
  // At program exit the application may already be gone; its windows with it.
  if (native_ && native_->window && QCoreApplication::instance()) delete native_->window.data();
}

bool Form::IsLoaded() const { return native_ != nullptr; }

void Load(Form& form) {
  // A Load called again from Design or Form_Load ends here, because native_ is set before either
  // runs.
  if (form.native_) return;
  form.native_ = std::make_unique<Form::Native>();
  auto* window = new FormWindow(form, form.design_.border);
  form.native_->window = window;
  window->setWindowTitle(QString::fromStdString(form.design_.caption));
  // The form is registered and has its window before Design runs, so controls made there find
  // their site and can be adopted.
  LoadedForms().push_back(&form);
  // The design's client area and place; Form_Load may change both.
  const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
  form.Design();
  // Read after Design, which may have made the menu bar.
  const int menuH = window->menuBarHeight();
  window->resize(static_cast<int>(std::lround(form.design_.clientWidth / tx)),
                 static_cast<int>(std::lround(form.design_.clientHeight / ty)) + menuH);
  // The design gives the place of the client area, so the window starts higher by the menu bar:
  // 3000 twips at 15 per pixel is 200, and with a bar of 24 the window goes to 176.
  window->move(static_cast<int>(std::lround(form.design_.clientLeft / tx)),
               static_cast<int>(std::lround(form.design_.clientTop / ty)) - menuH);
  window->layoutChildren();
  Dispatch([&] { form.Form_Load(); });
  // The size is fixed only now, so that one set in Form_Load still counts. The native state is
  // gone if Form_Load unloaded the form.
  if (form.design_.border == BorderStyle::FixedDialog && form.native_)
    form.native_->window->setFixedSize(window->size());
}

void UnloadAllForSessionEnd() {
  // A form whose handler refuses stays loaded and the loop goes on to the next; one that was
  // unloaded meanwhile is passed over.
  const auto loaded = LoadedForms();  // unloading changes the list
  for (Form* f : loaded) {
    bool cancelled = false;
    FormAccess::QueryUnloadAndClose(*f, vbAppWindows, &cancelled);
  }
}

void Unload(Form& form) {
  bool cancelled = false;
  FormAccess::QueryUnloadAndClose(form, vbFormCode, &cancelled);
}

void Form::Show() {
  if (!native_) Load(*this);
  if (!native_) return;  // Form_Load unloaded it again
  FormWindow* w = native_->window;
  if (w->isMinimized()) w->showNormal();
  w->show();
  w->raise();
  w->activateWindow();
}

std::string Form::Caption() const { return native_ ? native_->window->windowTitle().toStdString() : design_.caption; }
void Form::Caption(const std::string& caption) {
  // Without a window the text is dropped: the next load takes the design's caption.
  if (native_) native_->window->setWindowTitle(QString::fromStdString(caption));
}

Single Form::Left() const {
  if (!native_) return 0;
  return native_->left.read(native_->window->frameGeometry().x(), TwipsPerPixelX());
}
void Form::Left(Single twips) {
  if (!native_) return;
  FormWindow* w = native_->window;
  // Moving a window places its frame, so the other coordinate is passed back from the frame as
  // well and stays unchanged.
  w->move(native_->left.set(twips, TwipsPerPixelX()), w->frameGeometry().y());
}
Single Form::Top() const {
  if (!native_) return 0;
  return native_->top.read(native_->window->frameGeometry().y(), TwipsPerPixelY());
}
void Form::Top(Single twips) {
  if (!native_) return;
  FormWindow* w = native_->window;
  w->move(w->frameGeometry().x(), native_->top.set(twips, TwipsPerPixelY()));
}
Single Form::Width() const {
  if (!native_) return 0;
  FormWindow* w = native_->window;
  return native_->width.read(w->width() + w->frameMargins().width(), TwipsPerPixelX());
}
void Form::Width(Single twips) {
  if (!native_) return;
  FormWindow* w = native_->window;
  const int outer = native_->width.set(twips, TwipsPerPixelX());
  // Qt's resize leaves the frame out: 6000 twips at 15 per pixel is 400 outside, and a frame 8 px
  // wide leaves 392. At least 1 px remains.
  w->resize(std::max(1, outer - w->frameMargins().width()), w->height());
  // Qt holds back the resize event of a hidden window, so the layout is done here for ScaleWidth
  // to be right within Form_Load.
  w->layoutChildren();
}
Single Form::Height() const {
  if (!native_) return 0;
  FormWindow* w = native_->window;
  return native_->height.read(w->height() + w->frameMargins().height(), TwipsPerPixelY());
}
void Form::Height(Single twips) {
  if (!native_) return;
  FormWindow* w = native_->window;
  const int outer = native_->height.set(twips, TwipsPerPixelY());
  w->resize(w->width(), std::max(1, outer - w->frameMargins().height()));
  w->layoutChildren();
}

Single Form::ScaleWidth() const {
  // A minimised window keeps its client widget's size, so the zero has to be given explicitly.
  if (!native_ || native_->window->isMinimized()) return 0;
  return static_cast<Single>(native_->window->client()->width() * TwipsPerPixelX());
}
Single Form::ScaleHeight() const {
  if (!native_ || native_->window->isMinimized()) return 0;
  return static_cast<Single>(native_->window->client()->height() * TwipsPerPixelY());
}

Integer Form::MousePointer() const { return mousePointer_; }
void Form::MousePointer(Integer pointer) {
  mousePointer_ = pointer;
  if (!native_) return;
  if (pointer.value() == vbHourglass) {
    native_->window->setCursor(Qt::WaitCursor);
    return;
  }
  // The busy step is over once the pictures it gave the window's views are
  // there: thumbnails are read side by side after the handler has handed
  // them out, and are waited for here, under the hourglass still.
  for (const QWidget* child : native_->window->findChildren<QWidget*>())
    if (const auto* view = dynamic_cast<const DropTargetView*>(child)) (void)view->picture.IsEmpty();
  native_->window->unsetCursor();
}

}  // namespace forms
