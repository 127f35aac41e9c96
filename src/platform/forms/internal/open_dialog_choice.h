// Inside the layer: how the open dialog's rows are chosen, and which file a
// choice names, as bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QAbstractItemView;
class QFileDialog;
class QLineEdit;

namespace forms {

class OpenDialogRows;

// Qt opens an activated row through a private slot of the dialog, which
// takes a row it cannot find in its own model for the root of all folders.
// This makes activating a row of a name that is not UTF-8 (a double click,
// Return) accept the dialog instead, on each of `views`, through the slot
// named `enterFolderSlot` where Qt still has it, else by catching the gesture
// before the view turns it into an activation. A click on such a row shows
// its name in `nameBox`, as the dialog does for its own rows. Gives what did
// not take effect, in words, empty when all did.
std::vector<std::string> LetLeftOutRowsBeChosen(QFileDialog& dialog, const OpenDialogRows& rows,
                                                const std::vector<QAbstractItemView*>& views, QLineEdit* nameBox,
                                                const char* enterFolderSlot);

// The bytes of the path chosen in the accepted `dialog`. A selected row whose
// own path is the dialog's choice is that row's file, whichever row shows the
// same name; anything else was typed, and a typed part that shows U+FFFD is
// found among the folder's entries, refused (nothing) where two show alike.
std::optional<std::string> ChosenBytes(const QFileDialog& dialog, const OpenDialogRows& rows,
                                       const QAbstractItemView* view);

}  // namespace forms
