#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

namespace corvalo::pictures {

// A computer main board seen from straight above, in full colour, filling `size`. Everything
// that is not laid out by hand is placed by a generator started from `seed`.
QImage drawMainBoard(QSize size, std::uint64_t seed);

// Washes the picture out like an old photograph: softer, greyer and pale, so that what is
// drawn over it stands out. `strength` is how much of the original contrast remains (0..1).
void fadeLikeOldPhoto(QImage& image, double strength, std::uint64_t seed);

} // namespace corvalo::pictures
