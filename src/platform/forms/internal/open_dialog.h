// Inside the layer: the desktop's file-open dialog behind the modal seam.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/modal.h"

namespace forms {

// The parts of Qt's own dialog that it reaches by name only: its views, its
// name box and the private slot through which it opens an activated row. A
// Qt release may rename any of them; the dialog then falls back to what it
// can do without that part and says so once on stderr.
struct OpenDialogNames {
  const char* listView = "listView";
  const char* detailView = "treeView";
  const char* nameBox = "fileNameEdit";
  const char* enterFolderSlot = "_q_enterDirectory(QModelIndex)";
};

std::optional<std::string> ShowOpenDialog(const OpenDialogRequest& request, const OpenDialogNames& names = {});

}  // namespace forms
