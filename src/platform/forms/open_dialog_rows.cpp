/*
 * Adds rows to a QFileSystemModel for files whose names are not UTF-8, placing them after the
 * source's own rows in the folder being shown. Each change of root path rebuilds the extra list,
 * which the model overrides then read. An index on an extra row has no counterpart in the source,
 * so the overrides test IsLeftOut before they map or delegate. Row positions depend on the
 * source's current row count for that folder.
 */
#include "platform/forms/internal/open_dialog_rows.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <algorithm>

#include "platform/runtime/native/qstring_bytes.h"

namespace forms {
namespace {

// Matches the order in which QFileSystemModel numbers its columns.
enum Column { kName, kSize, kType, kModified };

QString SizeText(qint64 bytes) { return QLocale().formattedDataSize(bytes); }

QString TimeText(const QDateTime& time) { return QLocale().toString(time, QLocale::ShortFormat); }

// Qt's own word for a folder has no Japanese translation; the desktop's
// description of the folder type has.
QString FolderType() { return QMimeDatabase().mimeTypeForName("inode/directory").comment(); }

}  // namespace

void OpenDialogRows::setSourceModel(QAbstractItemModel* model) {
  QIdentityProxyModel::setSourceModel(model);
  if (!files()) return;
  // The signal reports only later changes, so the root already set is listed by hand below.
  connect(files(), &QFileSystemModel::rootPathChanged, this, &OpenDialogRows::ListLeftOut);
  ListLeftOut(files()->rootPath());
}

QFileSystemModel* OpenDialogRows::files() const { return qobject_cast<QFileSystemModel*>(sourceModel()); }

int OpenDialogRows::SourceRows() const { return sourceModel()->rowCount(folder_); }

// With three source rows and two extra ones, row 4 gives leftOut_[1]. The index must be on an
// extra row, or the subtraction leaves the list.
const OpenDialogRows::File& OpenDialogRows::LeftOutAt(const QModelIndex& index) const {
  return leftOut_[static_cast<std::size_t>(index.row() - SourceRows())];
}

std::optional<std::string> OpenDialogRows::BytesAt(const QModelIndex& index) const {
  if (!IsLeftOut(index)) return std::nullopt;
  // The root folder already ends in a slash and gets no second one.
  return folderBytes_ + (folderBytes_.ends_with('/') ? "" : "/") + LeftOutAt(index).name;
}

// The regular files (and links to them) of `folder` whose names are not
// UTF-8 and that the dialog's name filters let through, after Qt's rows.
void OpenDialogRows::ListLeftOut(const QString& folder) {
  // The old rows go while folder_ still names their folder, since both the parent index and the
  // first row number come from it. Three source rows and two extra ones remove rows 3 to 4.
  if (!leftOut_.empty()) {
    const int first = SourceRows();
    beginRemoveRows(mapFromSource(folder_), first, first + static_cast<int>(leftOut_.size()) - 1);
    leftOut_.clear();
    endRemoveRows();
  }
  folder_ = folder.isEmpty() ? QModelIndex() : files()->index(folder);
  folderBytes_ = QFile::encodeName(folder).toStdString();
  if (!folder_.isValid()) return;
  std::vector<QRegularExpression> filters;
  for (const QString& pattern : files()->nameFilters())
    filters.push_back(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
  std::vector<File> found;
  DIR* listing = ::opendir(folderBytes_.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    // The dot test drops hidden files along with the "." and ".." entries.
    if (name[0] == '.' || IsUtf8(name)) continue;
    File file{name, QString::fromUtf8(name), 0, {}};
    // No filters lets every name through. Matching uses the shown text and ignores case, so
    // "*.bmp" also accepts a name ending in .BMP.
    if (!filters.empty() && std::none_of(filters.begin(), filters.end(),
                                         [&](const QRegularExpression& f) { return f.match(file.shown).hasMatch(); }))
      continue;
    struct stat info;
    // The zero flag follows links, so a link to a regular file stays while a dangling one or one
    // to a folder is dropped.
    if (::fstatat(::dirfd(listing), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    file.size = info.st_size;
    file.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
    found.push_back(std::move(file));
  }
  ::closedir(listing);
  // An empty insertion would announce a last row before its first.
  if (found.empty()) return;
  // Names differing only in their invalid bytes can show alike; comparing the bytes then keeps
  // their order fixed, whatever order readdir gives.
  std::sort(found.begin(), found.end(),
            [](const File& a, const File& b) { return a.shown != b.shown ? a.shown < b.shown : a.name < b.name; });
  const int first = SourceRows();
  beginInsertRows(mapFromSource(folder_), first, first + static_cast<int>(found.size()) - 1);
  // Filled between the begin and end calls, so that rowCount grows only once the views have been
  // told.
  leftOut_ = std::move(found);
  endInsertRows();
}

int OpenDialogRows::rowCount(const QModelIndex& parent) const {
  // Tested first because an extra row maps to an invalid source index, which would equal folder_
  // when that is the model's root.
  if (IsLeftOut(parent)) return 0;
  const int rows = QIdentityProxyModel::rowCount(parent);
  return !leftOut_.empty() && mapToSource(parent) == folder_ ? rows + static_cast<int>(leftOut_.size()) : rows;
}

QModelIndex OpenDialogRows::index(int row, int column, const QModelIndex& parent) const {
  if (IsLeftOut(parent)) return {};
  if (!leftOut_.empty() && mapToSource(parent) == folder_ && row >= SourceRows()) {
    if (row >= rowCount(parent) || column < 0 || column >= columnCount(parent)) return {};
    // The pointer to this proxy marks the index as its own; base rows carry the source's internal
    // pointer instead.
    return createIndex(row, column, this);
  }
  return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex OpenDialogRows::parent(const QModelIndex& child) const {
  return IsLeftOut(child) ? mapFromSource(folder_) : QIdentityProxyModel::parent(child);
}

// Goes through the parent, so a step from a source row to an extra one, or back, works without a
// source index for both.
QModelIndex OpenDialogRows::sibling(int row, int column, const QModelIndex& index) const {
  return this->index(row, column, parent(index));
}

QModelIndex OpenDialogRows::mapToSource(const QModelIndex& index) const {
  return IsLeftOut(index) ? QModelIndex() : QIdentityProxyModel::mapToSource(index);
}

bool OpenDialogRows::hasChildren(const QModelIndex& parent) const {
  // The base is asked too, as a folder can report children before its rows are loaded.
  return IsLeftOut(parent) ? false : rowCount(parent) > 0 || QIdentityProxyModel::hasChildren(parent);
}

bool OpenDialogRows::canFetchMore(const QModelIndex& parent) const {
  return !IsLeftOut(parent) && QIdentityProxyModel::canFetchMore(parent);
}

Qt::ItemFlags OpenDialogRows::flags(const QModelIndex& index) const {
  if (IsLeftOut(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  return QIdentityProxyModel::flags(index);
}

// For source rows only the displayed size, type and date are replaced. A folder's size and a
// file's type fall through to the base, as do other roles.
QVariant OpenDialogRows::data(const QModelIndex& index, int role) const {
  if (IsLeftOut(index)) return LeftOutData(LeftOutAt(index), index.column(), role);
  if (role != Qt::DisplayRole || !index.isValid()) return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  switch (index.column()) {
    case kSize:
      if (!files()->isDir(source)) return SizeText(files()->size(source));
      break;
    case kType:
      if (files()->isDir(source)) return FolderType();
      break;
    case kModified:
      return TimeText(files()->lastModified(source));
    default:
      break;
  }
  return QIdentityProxyModel::data(index, role);
}

QVariant OpenDialogRows::LeftOutData(const File& file, int column, int role) const {
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    switch (column) {
      case kName:
        return file.shown;
      case kSize:
        return SizeText(file.size);
      case kType:
        // Judged by the extension alone, so the file is not opened.
        return QMimeDatabase().mimeTypeForFile(file.shown, QMimeDatabase::MatchExtension).comment();
      case kModified:
        return TimeText(file.modified);
      default:
        return {};
    }
  }
  if (column == kSize && role == Qt::TextAlignmentRole) return QVariant(Qt::AlignTrailing | Qt::AlignVCenter);
  if (column != kName) return {};
  if (role == Qt::DecorationRole && files()->iconProvider())
    return files()->iconProvider()->icon(QAbstractFileIconProvider::File);
  // What the dialog hands back when the row is chosen; the chosen row itself
  // then tells the bytes.
  if (role == QFileSystemModel::FilePathRole) return QDir(files()->filePath(folder_)).filePath(file.shown);
  if (role == QFileSystemModel::FileNameRole) return file.shown;
  return {};
}

}  // namespace forms
