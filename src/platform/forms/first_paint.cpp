#include "platform/forms/internal/first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace forms {
namespace {

constexpr int kLongestWaitMs = 1000;

// Ends the wait after the first paint of a window: the toolkit paints a
// window and all of its children, then sends the result to the screen, in
// one step, and the loop ends only after that step.
class FirstWindowPaint : public QObject {
 public:
  explicit FirstWindowPaint(QEventLoop& loop) : loop_(loop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};

bool AnyWindowShown() {
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) return true;
  return false;
}

}  // namespace

void WaitForFirstPaint() {
  if (!AnyWindowShown()) return;
  QEventLoop loop;
  FirstWindowPaint painted(loop);
  QCoreApplication::instance()->installEventFilter(&painted);
  QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QCoreApplication::instance()->removeEventFilter(&painted);
}

}  // namespace forms
