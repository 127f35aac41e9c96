#include "platform/runtime/app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <optional>

#include "platform/testing/app_testing.h"

namespace forms {

AppObject App;
ScreenObject Screen;

namespace {
struct Identity {
  std::string title = PIXMORA_APP_TITLE;
  int major = PIXMORA_VERSION_MAJOR;
  int minor = PIXMORA_VERSION_MINOR;
  int revision = PIXMORA_VERSION_PATCH;
};
Identity& identity() {
  static Identity id;
  return id;
}

QScreen* primary() { return QGuiApplication::primaryScreen(); }
double logicalDpiX() { return primary() ? primary()->logicalDotsPerInchX() : 96.0; }
double logicalDpiY() { return primary() ? primary()->logicalDotsPerInchY() : 96.0; }
}  // namespace

std::string AppObject::Title() const { return identity().title; }
Integer AppObject::Major() const { return identity().major; }
Integer AppObject::Minor() const { return identity().minor; }
Integer AppObject::Revision() const { return identity().revision; }
std::string AppObject::Path() const { return QCoreApplication::applicationDirPath().toStdString(); }

Single ScreenObject::TwipsPerPixelX() const { return static_cast<Single>(1440.0 / logicalDpiX()); }
Single ScreenObject::TwipsPerPixelY() const { return static_cast<Single>(1440.0 / logicalDpiY()); }
Single ScreenObject::Width() const {
  return primary() ? static_cast<Single>(primary()->geometry().width() * 1440.0 / logicalDpiX()) : 0;
}
Single ScreenObject::Height() const {
  return primary() ? static_cast<Single>(primary()->geometry().height() * 1440.0 / logicalDpiY()) : 0;
}

namespace testing {
void SetAppTitle(const std::string& title) { identity().title = title; }
void SetAppVersion(int major, int minor, int revision) {
  identity().major = major;
  identity().minor = minor;
  identity().revision = revision;
}
void ResetAppIdentity() { identity() = Identity{}; }
}  // namespace testing

}  // namespace forms
