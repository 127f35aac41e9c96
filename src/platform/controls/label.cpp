/*
 * Shows a caption in a word-wrapped QLabel, aligned to the top left, and keeps no copy of its own:
 * text and colour are read back from the widget. Before Create, reads give an empty caption or
 * colour 0 and writes are lost.
 */
#include "platform/controls/label.h"

#include <QLabel>

#include "platform/controls/internal/color.h"
#include "platform/controls/native/control_native.h"

namespace forms {
namespace {
QLabel* LabelOf(const Control& c) { return c.native() ? static_cast<QLabel*>(c.native()->widget.data()) : nullptr; }
}  // namespace

void Label::Create(Container& owner, const std::string& caption, Single left, Single top, Single width, Single height) {
  auto* label = new QLabel(owner.site()->clientArea());
  // Without this Qt guesses the format, and a caption such as <b>x</b> would lose its tags and
  // show as bold.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(QString::fromStdString(caption));
  ControlAccess::Attach(*this, owner, label, left, top, width, height);
}

std::string Label::Caption() const {
  auto* l = LabelOf(*this);
  return l ? l->text().toStdString() : std::string();
}
void Label::Caption(const std::string& caption) {
  if (auto* l = LabelOf(*this)) l->setText(QString::fromStdString(caption));
}

Long Label::ForeColor() const {
  auto* l = LabelOf(*this);
  return l ? ColorToLong(l->palette().color(QPalette::WindowText)) : 0;
}
void Label::ForeColor(Long color) {
  auto* l = LabelOf(*this);
  if (!l) return;
  QPalette palette = l->palette();
  // Red is the low byte: &H00FF8000 gives red 0, green 128, blue 255.
  palette.setColor(QPalette::WindowText, ColorFromLong(color));
  l->setPalette(palette);
}

}  // namespace forms
