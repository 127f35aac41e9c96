// Printing lives in a module of its own, which the program opens only when
// the user first prints: the toolkit's printing library and the print
// system's client are then loaded for that, and not at every start.
#pragma once

class QPixmap;
class QString;

namespace forms {

enum class PrintOutcome : int { kPrinted = 0, kNoPrinter = 1, kFailed = 2 };

// The module's one entry, looked up by this name.
inline constexpr const char* kPrintShotEntry = "PixmoraPrintShot";

}  // namespace forms

// Prints `shot` at `widthInches` x `heightInches` (smaller, keeping its
// shape, where the printable area is smaller) from the top left of the
// printable area of the default printer, as the job `title`. Gives a
// PrintOutcome.
extern "C" __attribute__((visibility("default"))) int PixmoraPrintShot(const QPixmap& shot, double widthInches,
                                                                       double heightInches, const QString& title);

namespace forms {
using PrintShotFunction = decltype(&PixmoraPrintShot);
}  // namespace forms
