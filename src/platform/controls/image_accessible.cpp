#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/controls/internal/image_focus.h"
#include "platform/controls/native/views.h"

namespace forms {
namespace {

class PictureAccessible final : public QAccessibleWidget {
 public:
  explicit PictureAccessible(ImageView* view) : QAccessibleWidget(view) {}

  QAccessible::Role role() const override {
    return picture()->clickable() ? QAccessible::Button : QAccessibleWidget::role();
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (picture()->clickable()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name == pressAction() && picture()->clickable())
      picture()->click();
    else
      QAccessibleWidget::doAction(name);
  }

 private:
  ImageView* picture() const { return static_cast<ImageView*>(widget()); }
};

// The view has no meta-object of its own, so the factory is asked under
// QWidget's name and tells the pictures from other widgets itself.
QAccessibleInterface* PictureInterface(const QString&, QObject* object) {
  auto* view = dynamic_cast<ImageView*>(object);
  return view ? new PictureAccessible(view) : nullptr;
}

}  // namespace

void UseImageAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(PictureInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace forms
