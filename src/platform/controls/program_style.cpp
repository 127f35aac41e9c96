#include "platform/controls/native/program_style.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>

namespace forms {
namespace {

class ProgramStyle final : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // Some styles (Fusion among them) draw a menu item's mark as a check box;
    // the run time's menus show a bare check mark, and nothing at all beside
    // an item that is not checked (such an item is not checkable in Qt).
    if (element == PE_IndicatorCheckBox && qobject_cast<const QMenu*>(widget)) {
      if (option->state & State_On) DrawCheckMark(*option, *painter);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const bool menuBar = (element == CE_MenuBarEmptyArea || element == CE_MenuBarItem) &&
                         qobject_cast<const QMenuBar*>(widget) && painter->device()->devicePixelRatioF() > 1;
    const int bottom = widget ? widget->rect().bottom() : 0;
    if (!menuBar || option->rect.bottom() < bottom) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    // Scaled, the style's one-pixel line along the bar's bottom falls half
    // a pixel too high, leaving a gap above the window's views, and breaks
    // between the titles. The style draws all but that line; the line then
    // fills the bar's last row, as it does unscaled.
    const QRect r = option->rect;
    painter->save();
    painter->setClipRect(QRectF(r.left(), r.top(), r.width(), bottom - 0.5 - r.top()), Qt::IntersectClip);
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->restore();
    painter->fillRect(QRect(r.left(), bottom, r.width(), 1), BottomLineColour(*option, widget));
  }

 private:
  // In the colour of the item's caption, so it reads on a highlighted row too.
  static void DrawCheckMark(const QStyleOption& option, QPainter& painter) {
    const QRectF r = QRectF(option.rect).adjusted(1, 1, -1, -1);
    const QPalette::ColorGroup group = option.state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role = option.state & State_Selected ? QPalette::HighlightedText : QPalette::Text;
    const QPointF mark[] = {{r.left() + r.width() * 0.15, r.top() + r.height() * 0.55},
                            {r.left() + r.width() * 0.40, r.top() + r.height() * 0.80},
                            {r.left() + r.width() * 0.85, r.top() + r.height() * 0.25}};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(option.palette.color(group, role), std::max(1.5, r.height() / 7), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawPolyline(mark, 3);
    painter.restore();
  }

  // What the style itself paints in the bar's last row, unscaled: its line,
  // or its background where it draws none. Asked once for each palette.
  QColor BottomLineColour(const QStyleOption& option, const QWidget* widget) const {
    const qint64 key = option.palette.cacheKey();
    if (const auto known = bottomLine_.constFind(key); known != bottomLine_.cend()) return *known;
    const int height = std::max(option.rect.height(), 2);
    QImage probe(8, height, QImage::Format_ARGB32_Premultiplied);
    probe.fill(option.palette.window().color());
    {
      QPainter painter(&probe);
      QStyleOption area = option;
      area.rect = probe.rect();
      QProxyStyle::drawControl(CE_MenuBarEmptyArea, &area, &painter, widget);
    }
    const QColor colour = probe.pixelColor(4, height - 1);
    bottomLine_.insert(key, colour);
    return colour;
  }

  mutable QHash<qint64, QColor> bottomLine_;
};

}  // namespace

void UseProgramStyle() { QApplication::setStyle(new ProgramStyle); }

}  // namespace forms
