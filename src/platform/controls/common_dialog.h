// The common file-open dialog control. It lives as long as its window and
// keeps its properties between uses.
#pragma once

#include <string>

namespace forms {

class CommonDialog {
 public:
  std::string DialogTitle;
  std::string Filter;  // "description|pattern"
  std::string InitDir;
  bool CancelError = false;
  std::string FileName;  // full path; empty at first, kept across a cancel

  // Modal. With CancelError a cancel raises 32755.
  void ShowOpen();
};

}  // namespace forms
