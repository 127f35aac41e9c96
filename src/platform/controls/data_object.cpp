#include "platform/controls/data_object.h"

#include <QList>
#include <QUrl>
#include <optional>

#include "platform/controls/internal/data_object_native.h"
#include "platform/runtime/constants.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes a path's %XX escapes stand for. Qt's own decoding gives text,
// where a byte that is not UTF-8 becomes U+FFFD and so names another file.
std::string PercentDecoded(const QByteArray& encoded) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(encoded.size()));
  for (qsizetype i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 && HexValue(encoded[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
      i += 2;
    } else {
      bytes += encoded[i];
    }
  }
  return bytes;
}

// The local path a file: URL names, or nothing when it names no local file.
// The host part says which machine holds the file: empty or "localhost" is
// this one; any other is someone else's, as a remote URL is (file://tmp/x is
// the file /x on a machine called tmp, not /tmp/x). A relative file: URL has
// no folder to be relative to.
std::optional<std::string> LocalPathOf(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QString host = url.host();  // Qt gives it in lower case
  if (!host.isEmpty() && host != QLatin1String("localhost")) return std::nullopt;
  std::string path = PercentDecoded(url.path(QUrl::FullyEncoded).toLatin1());
  if (path.empty() || path[0] != '/') return std::nullopt;
  return path;
}

// The URLs of a text/uri-list, read from the bytes it came as. The list must
// escape every byte outside ASCII, but some sources send a name's bytes raw;
// read as text (Qt's own list of URLs reads it as UTF-8), a byte that is not
// UTF-8 becomes U+FFFD and so names another file. Escaped here as the source
// should have done, a raw byte stands for itself, as an escaped one does;
// the rest is read as Qt reads it: one URL a line, blanks around it ignored.
QList<QUrl> UrlsOfList(QByteArray list) {
  if (list.endsWith('\0')) list.chop(1);  // some sources end the list with one
  QList<QUrl> urls;
  for (const QByteArray& line : list.split('\n')) {
    const QByteArray entry = line.trimmed();
    if (entry.isEmpty()) continue;
    QByteArray ascii;
    for (const char c : entry) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        ascii += c;
      } else {
        ascii += '%';
        ascii += QByteArray::number(byte, 16).toUpper();
      }
    }
    urls.append(QUrl::fromEncoded(ascii));
  }
  return urls;
}

}  // namespace

std::unique_ptr<DataObject::Native> DataObjectFromMime(const QMimeData& mime) {
  auto native = std::make_unique<DataObject::Native>();
  // File managers send a text/uri-list of file: URLs; other URLs are no files.
  static const QString kUriList = QStringLiteral("text/uri-list");
  if (mime.hasFormat(kUriList)) {
    for (const QUrl& url : UrlsOfList(mime.data(kUriList)))
      if (auto path = LocalPathOf(url)) native->files.push_back(std::move(*path));
  }
  return native;
}

DataObject DataObject::OfFiles(const std::vector<std::string>& paths) {
  auto native = std::make_unique<Native>();
  native->files = paths;
  return DataObject(std::move(native));
}

DataObject::DataObject(std::unique_ptr<Native> native) : native_(std::move(native)) {}
DataObject::~DataObject() = default;

bool DataObject::GetFormat(Integer format) const { return format.value() == vbCFFiles && !native_->files.empty(); }

std::string DataObject::Files(Integer index) const {
  const int i = index.value() - 1;
  if (i < 0 || static_cast<std::size_t>(i) >= native_->files.size()) Raise(kErrInvalidPropertyIndex);
  return native_->files[static_cast<std::size_t>(i)];
}

Long DataObject::FilesCount() const { return static_cast<Long>(native_->files.size()); }

}  // namespace forms
