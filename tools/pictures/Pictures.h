#pragma once

#include <QImage>

// One function per picture the program carries; each returns the finished picture at its
// final size, drawn only by the code here.
namespace corvalo::pictures {

QImage drawSplash();      // 400 x 275, name over a faded main board
QImage drawPercentAxis(); // 11 x 80, title of the percent axis, transparent ground
QImage drawIcon32();      // 32 x 32 program icon
QImage drawIcon16();      // 16 x 16 program icon

// Help pictures: the program's own windows rendered, with the callout boxes drawn on. They
// come with the help window, one function each, in their own file (HelpPictures.cpp):
//   QImage drawHelpMainWindow();     // the main window with its graph
//   QImage drawHelpSettingsWindow(); // the settings window

} // namespace corvalo::pictures
