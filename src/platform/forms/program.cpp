#include "platform/forms/program.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTranslator>

#include "platform/controls/native/program_style.h"
#include "platform/forms/form.h"
#include "platform/forms/internal/desktop_dialogs.h"
#include "platform/forms/internal/display_start.h"
#include "platform/forms/internal/first_paint.h"
#include "platform/forms/internal/font_warm_up.h"
#include "platform/forms/internal/form_registry.h"
#include "platform/forms/internal/program_icon.h"
#include "platform/forms/internal/session_bus_warm_up.h"
#include "platform/forms/internal/thread_room.h"
#include "platform/pictures/native/heap_policy.h"
#include "platform/pictures/native/qt_reader_limit.h"
#include "platform/runtime/app.h"

namespace forms {
namespace {

// The interface is Japanese whatever the locale, so the toolkit's buttons
// (はい, いいえ, キャンセル) must be too, and what Qt formats by the default
// locale (sizes, dates, the desktop's names of file types).
void SpeakJapanese(QApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto* translator = new QTranslator(&app);
  if (translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
}

// The arguments that are not options, as the bytes they came as: Qt's parser
// gives them as text, where a byte that is not UTF-8 becomes U+FFFD and so
// names another file. The parser knows only options without values, so an
// argument is one of them when it starts with '-' and is more than "-", and
// every argument after "--" is not.
std::vector<std::string> PositionalArguments(int argc, char** argv) {
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (optionsEnded || arg.size() <= 1 || arg[0] != '-') {
      positional.push_back(arg);
    }
  }
  return positional;
}

// `path` from the folder the program was started in, by bytes as well.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::vector<char> folder(4096);
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return path;
    folder.resize(folder.size() * 2);
  }
  const std::string base = folder.data();
  return base == "/" ? "/" + path : base + "/" + path;
}

// Whether any argument is read as an option (see PositionalArguments).
bool HasOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != '\0') return true;
  return false;
}

// --help, --version and bad options are answered before any display is
// needed, so they work in a terminal without a desktop.
std::vector<std::string> ParseCommandLine(int argc, char** argv) {
  if (!HasOptions(argc, argv)) {
    // The parser would take every argument as a file, as they came: spare
    // start-up the application object it needs, which is made again at once.
    std::vector<std::string> files = PositionalArguments(argc, argv);
    for (std::string& file : files) file = Absolute(file);
    return files;
  }
  QCoreApplication parsing(argc, argv);
  QCoreApplication::setApplicationName(QString::fromStdString(App.Title()));
  QCoreApplication::setApplicationVersion(PIXMORA_VERSION);
  QCommandLineParser parser;
  parser.setApplicationDescription("Windows bitmap viewer");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("file", "The bitmap to show.", "[FILE]");
  parser.process(parsing);
  std::vector<std::string> files = PositionalArguments(argc, argv);
  if (files.size() != static_cast<std::size_t>(parser.positionalArguments().size())) {
    // Not the parser's reading after all: take its text, as far as it goes.
    files.clear();
    for (const QString& arg : parser.positionalArguments()) files.push_back(QFile::encodeName(arg).toStdString());
  }
  for (std::string& file : files) file = Absolute(file);
  return files;
}

}  // namespace

int RunProgram(int argc, char** argv, const std::function<void()>& showWindows,
               const std::function<void(const std::vector<std::string>&)>& openFiles) {
  KeepHeapForPictures();
  UseDesktopDialogs();
  const std::vector<std::string> files = ParseCommandLine(argc, argv);  // --help and --version end here
  RequireDisplay();
  if (RoomToReadFontsAhead()) WarmUpFontConfiguration();

  std::optional<DisplayStartWatch> displayStart(std::in_place);
  QApplication app(argc, argv);
  displayStart.reset();
  QApplication::setApplicationName(QString::fromStdString(App.Title()));
  QApplication::setApplicationVersion(PIXMORA_VERSION);
  QApplication::setDesktopFileName("pixmora");
  QApplication::setQuitOnLastWindowClosed(false);  // the program ends with its last loaded window
  // Every menu bar is drawn in its window (none is handed to a desktop's
  // global menu); without this the first one asks the session bus whether
  // the desktop has a global menu, and waits for the answer.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  const std::jthread sessionBus = SettleToolkitThreads() ? WarmUpSessionBus() : std::jthread();

  LiftQtReaderLimit();
  UseProgramStyle();
  NameTheMenusJapaneseFont();
  SpeakJapanese(app);
  ApplyProgramIcon();
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) { UnloadAllForSessionEnd(); });

  showWindows();
  if (Forms.Count() == 0) return 0;
  if (!files.empty()) {
    // A long read must not leave the window undrawn: it comes after the
    // window's first paint.
    WaitForFirstPaint();
    if (Forms.Count() == 0) return 0;  // closed while it was first drawn
  }
  openFiles(files);
  if (Forms.Count() == 0) return 0;
  return QApplication::exec();
}

}  // namespace forms
