// Inside the layer: the run time's colours (&H00BBGGRR) and Qt's.
#pragma once

#include <QColor>

#include "platform/runtime/values.h"

namespace forms {

inline QColor ColorFromLong(Long color) {
  const auto c = static_cast<quint32>(color);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

inline Long ColorToLong(const QColor& color) {
  return static_cast<Long>(static_cast<quint32>(color.red()) | static_cast<quint32>(color.green()) << 8 |
                           static_cast<quint32>(color.blue()) << 16);
}

}  // namespace forms
