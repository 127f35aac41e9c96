#include "platform/controls/internal/menu_check_style.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>

namespace forms {
namespace {

// The desktop's own style for everything else. Some styles (Fusion among
// them) draw a menu item's mark as a check box; the run time's menus show a
// bare check mark, and nothing at all beside an item that is not checked.
class CheckMarkMenuStyle final : public QProxyStyle {
 public:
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

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_IndicatorCheckBox && qobject_cast<const QMenu*>(widget)) {
      if (option->state & State_On) DrawCheckMark(*option, *painter);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

}  // namespace

void UseCheckMarksInMenus() { QApplication::setStyle(new CheckMarkMenuStyle); }

}  // namespace forms
