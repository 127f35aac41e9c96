// The data of a drop, as a drop handler sees it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/values.h"

namespace forms {

class DataObject {
 public:
  ~DataObject();
  DataObject(const DataObject&) = delete;
  DataObject& operator=(const DataObject&) = delete;

  // vbCFFiles: true when the drop carries local files: file: URLs with an
  // absolute path on this machine (no host, or "localhost").
  bool GetFormat(Integer format) const;
  // The full local path of dropped file `index`, counted from 1, as the bytes
  // its URL's escapes give (a %00 stays a zero byte); raises when absent.
  std::string Files(Integer index) const;
  Long FilesCount() const;

  // The data a drop of these local files carries: a file named on the
  // command line is shown as a drop of it would be.
  static DataObject OfFiles(const std::vector<std::string>& paths);

  struct Native;
  explicit DataObject(std::unique_ptr<Native> native);

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace forms
