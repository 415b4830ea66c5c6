#pragma once

#include "ui/ColorValue.h"

#include <QScrollBar>
#include <QWidget>

#include <functional>

namespace corvalo {

// A small box filled with a colour. Setting the colour emits nothing; only a click does, or
// Space, Enter or Return while the box has the keyboard focus, as on a push button. Screen
// readers see a button that names its colour and can be pressed.
class ColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColorSwatch(ColorValue colour, QWidget* parent = nullptr);

    ColorValue colour() const { return colour_; }
    void setColour(ColorValue colour);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ColorValue colour_;
};

// The colour as a screen reader tells it: "red 255, green 255, blue 0".
QString colourDescription(ColorValue colour);

// Whether a key press opens a swatch's dialog: Space, Enter or Return without modifiers other
// than the keypad's.
bool pressesSwatch(int key, Qt::KeyboardModifiers modifiers);

// A width box's spinner: a vertical scroll bar that the keyboard reaches, Up for the upper arrow
// and Down for the lower one, and that shows when it has the focus, which a style draws on no
// scroll bar of its own.
class WidthSpinner : public QScrollBar {
    Q_OBJECT
public:
    explicit WidthSpinner(QWidget* parent = nullptr);

    // A screen reader meets the spinner as the width it stands for, 1 to kMaxLineWidth, not as
    // its position: `width` tells that width, `chooseWidth` sets it. Without them the spinner
    // tells its position.
    void setWidthAccess(std::function<int()> width, std::function<void(int)> chooseWidth);
    int standsForWidth() const;
    void chooseWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<int()> width_;
    std::function<void(int)> chooseWidth_;
};

// The sample line that shows a trace's colour and width beside its controls. Its box is as
// tall as the widest line the program draws, so that the line shows the trace's own width.
class PreviewLine : public QWidget {
    Q_OBJECT
public:
    PreviewLine(ColorValue colour, QWidget* parent = nullptr);

    // Places the box along the line from (left, y) to (right, y), in the parent's pixels.
    void placeAlong(int left, int right, int y);

    ColorValue colour() const { return colour_; }
    int lineWidth() const { return width_; }
    void setColour(ColorValue colour);
    void setLineWidth(int width);
    // Where the line lies in the parent at its current width.
    QRect lineRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorValue colour_;
    int width_ = 1;
};

} // namespace corvalo
