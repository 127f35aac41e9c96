/*
 * Answers App and Screen queries afresh on each call, since the two globals hold no data of their
 * own. App's name and version come from one shared identity record and its path from Qt, while
 * Screen converts the primary screen's pixels to twips.
 */
#include "platform/runtime/app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <optional>

#include "platform/runtime/internal/app_identity.h"

namespace forms {

AppObject App;
ScreenObject Screen;

AppIdentity BuiltAppIdentity() {
  return {PIXMORA_APP_TITLE, PIXMORA_VERSION_MAJOR, PIXMORA_VERSION_MINOR, PIXMORA_VERSION_PATCH};
}

// Hands out a changeable reference, so a title or version set through it shows in App's next
// answers; the record is filled on first use.
AppIdentity& CurrentAppIdentity() {
  static AppIdentity id = BuiltAppIdentity();
  return id;
}

namespace {
const AppIdentity& identity() { return CurrentAppIdentity(); }

QScreen* primary() { return QGuiApplication::primaryScreen(); }
// With no screen 96 DPI stands in, which gives 1440 / 96 = 15 twips per pixel.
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
// 1920 pixels at 96 DPI are 28800 twips.
Single ScreenObject::Width() const {
  return primary() ? static_cast<Single>(primary()->geometry().width() * 1440.0 / logicalDpiX()) : 0;
}
Single ScreenObject::Height() const {
  return primary() ? static_cast<Single>(primary()->geometry().height() * 1440.0 / logicalDpiY()) : 0;
}

}  // namespace forms
