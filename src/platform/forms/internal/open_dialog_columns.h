// Inside the layer: the widths of the open dialog's detail columns.
#pragma once

#include <QObject>
#include <QTimer>

class QFileDialog;
class QTreeView;

namespace forms {

// Qt gives the detail view's columns fixed widths, guessed from Latin text in
// the dialog's font, that cut sizes, types and dates ("14.…KiB", "Wi…画像")
// where that font draws Latin letters wide, as the Japanese ones do. This
// keeps the size, type and date columns as wide as what the shown folder puts
// in them, each time a folder is listed, rows change or the view changes
// width, and gives the names the width that is left. The first folder listed
// also widens the dialog, as far as its screen has room, so that the names
// fit as well. Once the user drags a column's edge, the columns are left as
// they are until another folder is shown.
class OpenDialogColumns : public QObject {
 public:
  OpenDialogColumns(QFileDialog& dialog, QTreeView& view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitSoon();
  void Fit();

  QFileDialog& dialog_;
  QTreeView& view_;
  QTimer soon_;
  bool fitting_ = false;
  bool widened_ = false;
  bool sizedByUser_ = false;
};

}  // namespace forms
