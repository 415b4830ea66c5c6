#pragma once

#include <QImage>

namespace corvalo::pictures {

// The picture in at most `colours` colours (an indexed picture), chosen by median cut so that
// the colours go where the picture has most pixels. No dithering: the pictures here are soft
// enough that banding does not show, and dither noise would.
QImage withFewColours(const QImage& image, int colours);

} // namespace corvalo::pictures
