// Inside the layer: the rows of the open dialog, between the dialog and Qt's
// file model. Qt's model lists a folder through QDir, which leaves out every
// name that is not UTF-8, and formats sizes and dates in the user's locale.
// Here sizes, dates and folder types are given in the default locale (the
// program's Japanese), and each file of the shown folder that Qt leaves out
// gets a row of its own after Qt's, showing its name with U+FFFD for the bytes
// that are not UTF-8 and keeping the name's bytes.
#pragma once

#include <QDateTime>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>
#include <optional>
#include <string>
#include <vector>

class QFileSystemModel;

namespace forms {

class OpenDialogRows : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  void setSourceModel(QAbstractItemModel* model) override;

  // The path, as bytes, of the file at `index` when it is one of the rows
  // Qt leaves out.
  std::optional<std::string> BytesAt(const QModelIndex& index) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
  QModelIndex mapToSource(const QModelIndex& index) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct File {
    std::string name;  // the folder's bytes
    QString shown;
    qint64 size = 0;
    QDateTime modified;
  };

  QFileSystemModel* files() const;
  bool IsLeftOut(const QModelIndex& index) const { return index.isValid() && index.internalPointer() == this; }
  const File& LeftOutAt(const QModelIndex& index) const;
  int SourceRows() const;
  QVariant LeftOutData(const File& file, int column, int role) const;
  void ListLeftOut(const QString& folder);

  QPersistentModelIndex folder_;  // in Qt's model
  std::string folderBytes_;
  std::vector<File> leftOut_;
};

}  // namespace forms
