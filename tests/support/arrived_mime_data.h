// Mime data as a drop from another program arrives: each format's bytes
// fetched when asked for, as the source sent them, the way the platform's
// drop data gives them. A plain QMimeData cannot stand for it: given a
// uri-list by setData, it keeps only the URLs it reads from it, and bytes a
// source sent raw are lost before the drop.
#pragma once

#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace pixmora_test {

class ArrivedMimeData final : public QMimeData {
 public:
  explicit ArrivedMimeData(QByteArray uriList) : uriList_(std::move(uriList)) {}
  QStringList formats() const override { return {"text/uri-list"}; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType) const override {
    return mimeType == "text/uri-list" ? QVariant(uriList_) : QVariant();
  }

 private:
  QByteArray uriList_;
};

}  // namespace pixmora_test
