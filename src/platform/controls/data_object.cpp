#include "platform/controls/data_object.h"

#include <QUrl>

#include "platform/controls/internal/data_object_native.h"
#include "platform/runtime/constants.h"
#include "platform/runtime/errors.h"

namespace forms {

std::unique_ptr<DataObject::Native> DataObjectFromMime(const QMimeData& mime) {
  auto native = std::make_unique<DataObject::Native>();
  // File managers send a text/uri-list of file: URLs; other URLs are no files.
  if (mime.hasUrls()) {
    for (const QUrl& url : mime.urls())
      if (url.isLocalFile()) native->files << url.toLocalFile();
  }
  return native;
}

DataObject DataObject::OfFiles(const std::vector<std::string>& paths) {
  auto native = std::make_unique<Native>();
  for (const std::string& path : paths) native->files << QString::fromStdString(path);
  return DataObject(std::move(native));
}

DataObject::DataObject(std::unique_ptr<Native> native) : native_(std::move(native)) {}
DataObject::~DataObject() = default;

bool DataObject::GetFormat(Integer format) const { return format.value() == vbCFFiles && !native_->files.isEmpty(); }

std::string DataObject::Files(Integer index) const {
  const int i = index.value() - 1;
  if (i < 0 || i >= native_->files.size()) Raise(kErrInvalidPropertyIndex);
  return native_->files[i].toStdString();
}

Long DataObject::FilesCount() const { return static_cast<Long>(native_->files.size()); }

}  // namespace forms
