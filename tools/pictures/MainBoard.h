#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

namespace corvalo::pictures {

// A computer main board seen from straight above, in full colour, filling `size`, drawn at
// `scale` pixels to each unit of `size`. Everything that is not laid out by hand is placed by a
// generator started from `seed`; the scale changes only how finely it is drawn.
QImage drawMainBoard(QSize size, std::uint64_t seed, int scale = 1);

// Washes the picture out like an old photograph: softer, greyer and pale, so that what is
// drawn over it stands out. `strength` is how much of the original contrast remains (0..1);
// `scale` is the picture's pixels to each pixel of its design size, so that it softens as far.
void fadeLikeOldPhoto(QImage& image, double strength, std::uint64_t seed, int scale = 1);

} // namespace corvalo::pictures
