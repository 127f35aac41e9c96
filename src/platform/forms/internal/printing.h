// Inside the layer: printing, in a module of its own that PrintForm loads
// the first time it prints. Qt's print support (and the print system's
// libraries behind it) would otherwise be loaded at every start, to be used
// by few runs.
#pragma once

class QString;
class QWidget;

// The module's one entry point: prints `client` as the screen shows it on
// the default printer, as the job `title`. False when there is no printer,
// or the job could not be made or was refused.
extern "C" bool PixmoraPrintClientArea(QWidget& client, const QString& title);

namespace forms {

// The module's name as it is looked up, from the folder the program runs
// from: the build tree and an install keep the same layout.
inline constexpr const char* kPrintModule = PIXMORA_PRINT_MODULE;

}  // namespace forms
