#pragma once

#include <QImage>
#include <QString>

namespace corvalo::test {

// Whether a picture drawn on another Qt version than the committed one shows the same thing.
// Text and curves come out with other antialiasing there, and a smoothed photo with other
// rounding, so a pixel may differ from the committed one as long as it stays within what the
// committed picture holds around it (and the other way round): an edge that moved by a pixel
// or took other shades passes, a missing or added element, a wrong colour or a wrong size
// does not. Empty when alike, otherwise where and how they differ.
QString pictureDifference(const QImage& committed, const QImage& drawn);

} // namespace corvalo::test
