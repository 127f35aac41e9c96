#include "platform/forms/internal/display_start.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

namespace forms {
namespace {

constexpr const char* kHowToRun = "without a desktop, run it under a virtual screen: xvfb-run -a pixmora FILE";

QtMessageHandler toolkitHandler = nullptr;
bool threadRefused = false;

[[noreturn]] void EndForWantOfDisplay(const char* what) {
  std::fprintf(stderr, "pixmora: %s; %s\n", what, kHowToRun);
  std::fflush(stderr);
  std::_Exit(1);  // from inside the toolkit's half-made application object: run no destructors
}

// Whether every platform QT_QPA_PLATFORM names (a list split by ';', each
// with options after ':') is one that draws on a display: X11 or Wayland,
// as the toolkit's default is. Others (offscreen, a frame buffer, VNC) need
// none.
bool PlatformNeedsDisplay() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  std::string_view list = chosen ? chosen : "";
  if (list.empty()) return true;
  while (!list.empty()) {
    const std::string_view entry = list.substr(0, list.find(';'));
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (!name.starts_with("xcb") && !name.starts_with("wayland")) return false;
    list.remove_prefix(entry.size() == list.size() ? list.size() : entry.size() + 1);
  }
  return true;
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

[[noreturn]] void EndForWantOfThreads() {
  std::fprintf(stderr,
               "pixmora: too few threads can be started to show a window (a limit on processes or memory "
               "is reached)\n");
  std::fflush(stderr);
  std::_Exit(1);
}

void WatchForFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // The toolkit's fatal message at start-up is its advice to reinstall; its
  // warnings before it say what failed, and are passed on.
  if (type == QtFatalMsg) EndForWantOfDisplay("no display could be opened");
  if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) threadRefused = true;
  if (toolkitHandler) toolkitHandler(type, context, message);
}

bool OnDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

}  // namespace

void RequireDisplay() {
  if (PlatformNeedsDisplay() && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY"))
    EndForWantOfDisplay("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)");
}

DisplayStartWatch::DisplayStartWatch() { toolkitHandler = qInstallMessageHandler(WatchForFatal); }

DisplayStartWatch::~DisplayStartWatch() {
  qInstallMessageHandler(toolkitHandler);
  // The window systems read the display's events on threads of their own,
  // the only ones they start while the application object is made. Without
  // them no event would ever arrive and the window would never be drawn.
  if (threadRefused && OnDisplay()) EndForWantOfThreads();
}

void RequireRoomToShowWindows(unsigned spare) {
  if (spare < kThreadsToShowWindows && OnDisplay()) EndForWantOfThreads();
}

}  // namespace forms
