#include "platform/runtime/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTranslator>

#include "platform/controls/internal/program_style.h"
#include "platform/pictures/internal/load_picture_qt.h"
#include "platform/runtime/app.h"
#include "platform/runtime/form.h"
#include "platform/runtime/internal/font_warm_up.h"
#include "platform/runtime/internal/form_registry.h"
#include "platform/runtime/internal/program_icon.h"

namespace forms {
namespace {

// The interface is Japanese whatever the locale, so the toolkit's buttons
// (はい, いいえ, キャンセル) must be too.
void LoadToolkitTranslation(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
}

// --help, --version and bad options are answered before any display is
// needed, so they work in a terminal without a desktop.
std::vector<std::string> ParseCommandLine(int argc, char** argv) {
  QCoreApplication parsing(argc, argv);
  QCoreApplication::setApplicationName(QString::fromStdString(App.Title()));
  QCoreApplication::setApplicationVersion(PIXMORA_VERSION);
  QCommandLineParser parser;
  parser.setApplicationDescription("Windows bitmap viewer");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("file", "The bitmap to show.", "[FILE]");
  parser.process(parsing);
  std::vector<std::string> files;
  for (const QString& arg : parser.positionalArguments())
    files.push_back(QFileInfo(arg).absoluteFilePath().toStdString());
  return files;
}

}  // namespace

int RunProgram(int argc, char** argv, const std::function<void(const std::vector<std::string>&)>& start) {
  const std::vector<std::string> files = ParseCommandLine(argc, argv);  // --help and --version end here
  WarmUpFontConfiguration();

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(App.Title()));
  QApplication::setApplicationVersion(PIXMORA_VERSION);
  QApplication::setDesktopFileName("pixmora");
  QApplication::setQuitOnLastWindowClosed(false);  // the program ends with its last loaded window

  LiftQtReaderLimit();
  UseProgramStyle();
  LoadToolkitTranslation(app);
  ApplyProgramIcon();
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) { UnloadAllForSessionEnd(); });

  start(files);
  if (Forms.Count() == 0) return 0;
  return QApplication::exec();
}

}  // namespace forms
