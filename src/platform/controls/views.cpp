#include "platform/controls/native/views.h"

#include <qdrawutil.h>

#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "platform/controls/internal/data_object_native.h"
#include "platform/controls/internal/image_focus.h"
#include "platform/controls/native/control_native.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/native/reduced_image.h"
#include "platform/runtime/constants.h"
#include "platform/runtime/dispatch.h"

namespace forms {

QSize LogicalSizeOf(const Picture& picture, const QWidget* on) {
  if (picture.IsEmpty()) return {0, 0};
  const qreal dpr = on->devicePixelRatioF();
  return {static_cast<int>(std::ceil(picture.PixelWidth() / dpr)),
          static_cast<int>(std::ceil(picture.PixelHeight() / dpr))};
}

namespace {
// What each view draws: the picture itself, or of a picture too large to
// keep whole its overview (stretched) or its top left corner (own size).
const QImage* StretchedOf(const Picture& p) { return p.IsEmpty() ? nullptr : &p.data()->stretched(); }
const QImage* AtOwnSizeOf(const Picture& p) { return p.IsEmpty() ? nullptr : &p.data()->atOwnSize(); }

int ButtonsOf(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}
int ShiftOf(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// A drop is only ever taken as a copy (or a link): a source told its files
// were moved deletes them, and the program never changes a picture file. A
// drag that can only be a move is refused.
bool TakeAsCopy(QDropEvent* event) {
  const Qt::DropActions offered = event->possibleActions();
  const Qt::DropAction taken = offered & Qt::CopyAction   ? Qt::CopyAction
                               : offered & Qt::LinkAction ? Qt::LinkAction
                                                          : Qt::IgnoreAction;
  if (taken == Qt::IgnoreAction) {
    event->ignore();
    return false;
  }
  event->setDropAction(taken);
  event->accept();
  return true;
}
}  // namespace

DropTargetView::DropTargetView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

void DropTargetView::dragEnterEvent(QDragEnterEvent* event) {
  if (dropMode == vbOLEDropManual) TakeAsCopy(event);
}
void DropTargetView::dragMoveEvent(QDragMoveEvent* event) {
  if (dropMode == vbOLEDropManual) TakeAsCopy(event);
}

void DropTargetView::dropEvent(QDropEvent* event) {
  if (dropMode != vbOLEDropManual || !TakeAsCopy(event)) return;
  if (!onDrop) return;
  DataObject dropped(DataObjectFromMime(*event->mimeData()));
  Long effect = 1;  // copy: the dropped file is only read
  const QPointF at = event->position();
  const Integer button = ButtonsOf(event->buttons());
  const Integer shift = ShiftOf(event->modifiers());
  const auto x = static_cast<Single>(at.x() * TwipsPerPixelX());
  const auto y = static_cast<Single>(at.y() * TwipsPerPixelY());
  auto handler = onDrop;  // the handler may replace the view's picture, or more
  Dispatch([&] { handler(dropped, effect, button, shift, x, y); });
}

void DropTargetView::showPicture(Picture shown) {
  picture = std::move(shown);  // the old picture goes with its last holder
  const std::string& path = picture.SourcePath();
  const QString name =
      path.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(path.substr(path.rfind('/') + 1)));
  // A thumbnail is told apart from its neighbours by its file's name; the
  // main window's views say which file they show.
  setToolTip(picture.IsThumbnail() ? name : QString());
  setAccessibleName(picture.IsThumbnail() ? name : QString());
  setAccessibleDescription(picture.IsThumbnail() ? QString() : name);
}

PictureBoxView::PictureBoxView(QWidget* parent) : DropTargetView(parent) {}

void PictureBoxView::fitToPicture() {
  if (autoSize && !picture.IsEmpty()) resize(LogicalSizeOf(picture, this) + QSize(2 * border, 2 * border));
}

void PictureBoxView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (border > 0) qDrawWinPanel(&painter, rect(), palette(), true);
  const QImage* image = AtOwnSizeOf(picture);
  if (!image) return;
  const QRect inside = rect().adjusted(border, border, -border, -border);
  painter.setClipRect(inside);
  painter.translate(inside.topLeft());
  // Work in device pixels so that each picture pixel lands on one of them,
  // and copy only the part that needs painting: pictures can be huge.
  const qreal dpr = devicePixelRatioF();
  painter.scale(1 / dpr, 1 / dpr);
  const QRect area = event->rect().translated(-inside.topLeft());
  const QRect exposed = QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect();
  const QRect source = exposed.intersected(image->rect());
  if (!source.isEmpty()) painter.drawImage(source.topLeft(), *image, source);
}

ImageView::ImageView(QWidget* parent) : DropTargetView(parent) { UseImageAccessibility(); }

void ImageView::setOnClick(std::function<void()> handler) {
  onClick_ = std::move(handler);
  updateFocusPolicy();
}

void ImageView::updateFocusPolicy() {
  // By Tab only: a click on a picture leaves the focus where it was.
  const Qt::FocusPolicy policy = clickable() ? Qt::TabFocus : Qt::NoFocus;
  if (policy == focusPolicy()) return;
  if (hasFocus()) focusNextChild();
  setFocusPolicy(policy);
  if (clickable()) TabToPicturesLast(*this);
}

void ImageView::click() {
  if (!onClick_) return;
  auto handler = onClick_;  // the handler may replace the view's picture, or more
  Dispatch(handler);
}

bool ImageView::event(QEvent* event) {
  if (event->type() == QEvent::Show && clickable()) TabToPicturesLast(*this);
  return DropTargetView::event(event);
}

void ImageView::fitToPicture() {
  if (!stretch && !picture.IsEmpty()) resize(LogicalSizeOf(picture, this));
}

const QImage& ImageView::reducedFor(const QImage& image, QSize device) {
  if (reduced_.isNull() || reducedFrom_ != image.cacheKey() || reducedTo_ != device) {
    reduced_ = AreaReducedTo(image, device);
    reducedFrom_ = image.cacheKey();
    reducedTo_ = device;
  }
  return reduced_;
}

void ImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture.IsEmpty()) {
    reduced_ = QImage();  // nothing holds on to a picture no longer shown
  } else if (stretch) {
    // Each device pixel takes the average of the picture pixels that fall
    // on it: a copy reduced to the control's size in device pixels, made
    // again only when that size or the picture changes. Smooth scaling
    // then only enlarges, or maps one pixel onto one.
    const qreal dpr = devicePixelRatioF();
    const QImage& shown = reducedFor(*StretchedOf(picture), (QSizeF(size()) * dpr).toSize());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), shown, QRectF(shown.rect()));
    painter.restore();
  } else {
    painter.save();
    painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
    painter.drawImage(QPoint(0, 0), *AtOwnSizeOf(picture));
    painter.restore();
  }
  if (hasFocus()) drawFocusMark(painter);
}

void ImageView::drawFocusMark(QPainter& painter) const {
  // The style's focus frame is a faint veil that a white or a busy picture
  // hides. A frame in the highlight colour stands out on white and on black,
  // and the line of highlighted-text colour inside it on a picture of the
  // highlight's own colours; in logical pixels, so at least as many device
  // pixels at any scale.
  constexpr int kFrameWidth = 2;
  qDrawPlainRect(&painter, rect(), palette().color(QPalette::Highlight), kFrameWidth);
  qDrawPlainRect(&painter, rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth),
                 palette().color(QPalette::HighlightedText), 1);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a press and a release of the left button over the control.
  const bool clicked = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (clicked) click();
}

void ImageView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!event->isAutoRepeat()) click();
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (ImageView* next = NeighbourOf(*this, static_cast<Qt::Key>(event->key()))) next->setFocus(Qt::TabFocusReason);
      return;
    default:
      DropTargetView::keyPressEvent(event);
  }
}

}  // namespace forms
