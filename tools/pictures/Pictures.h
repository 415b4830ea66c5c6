#pragma once

#include <QByteArray>
#include <QImage>

class QPainter;

// One function per picture the program carries; each returns the finished picture at its
// final size, drawn only by the code here. Those that take a scale are drawn at `scale` times
// their size, each at its own resolution, for screens of that device pixel ratio.
namespace corvalo::pictures {

QImage drawSplash(int scale);      // 400 x 275, name over a faded main board
QImage drawPercentAxis(int scale); // 11 x 80, title of the percent axis, transparent ground
// The program icon, size x size: pixel by pixel at 16, 22, 24 and 32, drawn with more detail
// at any larger size.
QImage drawIcon(int size);
QImage drawLargeIcon(int size);
void paintLargeIcon(QPainter& painter, int size);
// The same icon as an SVG document, the larger icons' drawing at 256 written as shapes.
QByteArray drawScalableIcon();

// Help pictures: the program's own windows rendered, with the callout boxes drawn on where
// the help page lays its texts. They build real windows, so they need a QApplication, and a
// screen of the scale's device pixel ratio to show them on.
QImage drawHelpMainWindow(int scale);     // 362 x 274, the main window with its graph
QImage drawHelpSettingsWindow(int scale); // 364 x 284, the settings window

} // namespace corvalo::pictures
