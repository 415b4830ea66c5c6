#pragma once

#include <QImage>

// One function per picture the program carries; each returns the finished picture at its
// final size, drawn only by the code here.
namespace corvalo::pictures {

QImage drawSplash();      // 400 x 275, name over a faded main board
QImage drawPercentAxis(); // 11 x 80, title of the percent axis, transparent ground
QImage drawIcon32();      // 32 x 32 program icon
QImage drawIcon16();      // 16 x 16 program icon

// The two help pictures render the program's own windows with callout boxes drawn on;
// they get one function each here once the help window exists.

} // namespace corvalo::pictures
