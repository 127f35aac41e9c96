// Inside the layer only: the widgets behind PictureBox and Image.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/controls/picture_box.h"
#include "platform/pictures/picture.h"

class QPainter;

namespace forms {

// Both views accept dropped data when their drop mode is manual.
class DropTargetView : public QWidget {
 public:
  explicit DropTargetView(QWidget* parent);
  Picture picture;
  // Takes `shown`, and names its file for a screen reader (and, for a
  // thumbnail, in a tooltip).
  void showPicture(Picture shown);
  int dropMode = 0;
  OLEDragDropHandler onDrop;
  // Sizes the view to its picture where its settings ask for it.
  virtual void fitToPicture() = 0;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// The picture at its own size, one picture pixel per device pixel.
class PictureBoxView final : public DropTargetView {
 public:
  explicit PictureBoxView(QWidget* parent);
  bool autoSize = false;
  int border = 0;  // logical pixels of sunken frame on each side
  void fitToPicture() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The picture stretched over the whole control, or at its own size. One
// that shows a picture and answers a click takes the keyboard focus too,
// after the window's other controls, and never as the window's first
// focus: Enter or Space clicks it, the arrow keys move to its neighbours.
class ImageView final : public DropTargetView {
 public:
  explicit ImageView(QWidget* parent);
  bool stretch = false;
  void fitToPicture() override;
  void setOnClick(std::function<void()> handler);
  bool clickable() const { return onClick_ && !picture.IsEmpty(); }
  // Takes the focus where it can (when the picture changes, too).
  void updateFocusPolicy();
  void click();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onClick_;
  void drawFocusMark(QPainter& painter) const;
  // The stretched picture reduced to the control's size in device pixels.
  const QImage& reducedFor(const QImage& image, QSize device);
  bool pressed_ = false;
  QImage reduced_;
  qint64 reducedFrom_ = 0;
  QSize reducedTo_;
};

// The logical size at which `picture` covers one device pixel per picture pixel.
QSize LogicalSizeOf(const Picture& picture, const QWidget* on);

}  // namespace forms
