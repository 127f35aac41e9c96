/*
 * Draws a straight line as a child widget of the window, sized to the line's bounding box. That
 * widget holds all the state: end points in twips, colour, style and width. Setters that affect
 * the geometry go through place(), which moves the widget and repaints it; colour and style only
 * need a repaint. With no widget, getters return defaults and setters store nothing.
 */
#include "platform/controls/line.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/controls/internal/color.h"
#include "platform/controls/native/control_native.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

class LineView final : public QWidget {
 public:
  explicit LineView(QWidget* parent) : QWidget(parent) {
    // The box of a slanting line also covers what lies beside it, so clicks have to pass through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  Single x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // twips, as set
  QColor color = Qt::black;
  int style = vbBSSolid;
  int width = 1;

  // Covers the line's pixels and nothing more, so it hides nothing beside it.
  void place() {
    // At 15 twips per pixel, x1 = 150 and x2 = 450 give pixels 10 and 30: the widget starts at 10
    // and is 21 wide for a width of 1. The points may come in either order.
    const QPoint a = px(x1, y1), b = px(x2, y2);
    setGeometry(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()) + width,
                std::abs(a.y() - b.y()) + width);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (style == vbTransparent) return;
    QPainter painter(this);
    // The points are in the parent's coordinates, while painting starts at the widget's own
    // corner.
    const QPoint a = px(x1, y1) - pos(), b = px(x2, y2) - pos();
    // Level and upright lines are whole-pixel rectangles, so the two lines
    // of an etched rule land on exactly the rows they name. As with the
    // run time, the end point itself is not drawn; a wide line covers
    // `width` rows (or columns) from its points.
    if (a.y() == b.y() && PenStyle() == Qt::SolidLine) {
      // From 10 to 30 this fills 20 pixels, 10 to 29; equal end points still give one pixel.
      painter.fillRect(QRect(std::min(a.x(), b.x()), a.y(), std::max(1, std::abs(b.x() - a.x())), width), color);
      return;
    }
    if (a.x() == b.x() && PenStyle() == Qt::SolidLine) {
      painter.fillRect(QRect(a.x(), std::min(a.y(), b.y()), width, std::max(1, std::abs(b.y() - a.y()))), color);
      return;
    }
    painter.setPen(QPen(color, width, PenStyle(), Qt::FlatCap));
    // A pen is centred on its path, so half the width moves the stroke right and down, the way the
    // rectangles above grow.
    const QPointF centre(width / 2.0, width / 2.0);
    painter.drawLine(QPointF(a) + centre, QPointF(b) + centre);
  }

 private:
  static QPoint px(Single x, Single y) {
    return {static_cast<int>(std::lround(x / TwipsPerPixelX())), static_cast<int>(std::lround(y / TwipsPerPixelY()))};
  }
  Qt::PenStyle PenStyle() const {
    if (width > 1) return Qt::SolidLine;  // wide lines are always drawn solid
    switch (style) {
      case vbBSDash:
        return Qt::DashLine;
      case vbBSDot:
        return Qt::DotLine;
      case vbBSDashDot:
        return Qt::DashDotLine;
      case vbBSDashDotDot:
        return Qt::DashDotDotLine;
      default:
        return Qt::SolidLine;
    }
  }
};

// The cast holds because Create attaches nothing but a LineView. The result is also null once Qt
// has destroyed the widget.
LineView* ViewOf(const Control::Native* n) { return n ? static_cast<LineView*>(n->widget.data()) : nullptr; }

}  // namespace

void Line::Create(Container& owner, Single x1, Single y1, Single x2, Single y2) {
  auto* view = new LineView(owner.site()->clientArea());
  // The zeros are replaced by place() below, once the end points are stored.
  ControlAccess::Attach(*this, owner, view, 0, 0, 0, 0);
  view->x1 = x1;
  view->y1 = y1;
  view->x2 = x2;
  view->y2 = y2;
  view->place();
}

#define PIXMORA_LINE_POINT(Name, field) \
  Single Line::Name() const {           \
    auto* v = ViewOf(native());         \
    return v ? v->field : 0;            \
  }                                     \
  void Line::Name(Single twips) {       \
    if (auto* v = ViewOf(native())) {   \
      v->field = twips;                 \
      v->place();                       \
    }                                   \
  }
PIXMORA_LINE_POINT(X1, x1)
PIXMORA_LINE_POINT(Y1, y1)
PIXMORA_LINE_POINT(X2, x2)
PIXMORA_LINE_POINT(Y2, y2)
#undef PIXMORA_LINE_POINT

Long Line::BorderColor() const {
  auto* v = ViewOf(native());
  return v ? ColorToLong(v->color) : 0;
}
void Line::BorderColor(Long color) {
  if (auto* v = ViewOf(native())) {
    v->color = ColorFromLong(color);
    v->update();
  }
}

Integer Line::BorderStyle() const {
  auto* v = ViewOf(native());
  return v ? v->style : vbBSSolid;
}
void Line::BorderStyle(Integer style) {
  if (auto* v = ViewOf(native())) {
    // Stored unchecked: a value PenStyle() does not list draws solid, apart from vbTransparent,
    // which draws nothing.
    v->style = style.value();
    v->update();
  }
}

Integer Line::BorderWidth() const {
  auto* v = ViewOf(native());
  return v ? v->width : 1;
}
void Line::BorderWidth(Integer pixels) {
  // Tested before the view is looked up, so a bad width raises even without one.
  if (pixels < 1 || pixels > 8192) Raise(kErrInvalidPropertyValue);
  if (auto* v = ViewOf(native())) {
    v->width = pixels.value();
    // The width is part of the widget's size, so a repaint alone would cut a widened line off.
    v->place();
  }
}

}  // namespace forms
