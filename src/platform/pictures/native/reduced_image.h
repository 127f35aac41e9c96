// A copy of a picture reduced by area averaging, for the stretched view:
// drawn smoothly over the control, a picture larger than the control would
// be sampled, and thin lines would come out as stripes of full contrast.
#pragma once

#include <QImage>
#include <QSize>

namespace forms {

// `image` with each side longer than `bound`'s reduced to it by area
// averaging, the others kept; `image` itself when no side is longer. Opaque
// pictures stay Format_RGB32, others come as Format_ARGB32_Premultiplied.
QImage AreaReducedTo(const QImage& image, QSize bound);

}  // namespace forms
