// Inside the layer only: a drop's data taken from Qt's mime data.
#pragma once

#include <QMimeData>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/data_object.h"

namespace forms {

struct DataObject::Native {
  std::vector<std::string> files;  // local paths as bytes, in the order of the drop
};

std::unique_ptr<DataObject::Native> DataObjectFromMime(const QMimeData& mime);

}  // namespace forms
