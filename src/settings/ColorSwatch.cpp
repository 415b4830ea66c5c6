#include "settings/ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvalo {

ColorSwatch::ColorSwatch(ColorValue colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setColour(ColorValue colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(colour_));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

PreviewLine::PreviewLine(ColorValue colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PreviewLine::setColour(ColorValue colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void PreviewLine::setLineWidth(int width) {
    if (width == width_)
        return;
    width_ = width;
    update();
}

void PreviewLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(toQColor(colour_));
    pen.setWidth(width_);
    painter.setPen(pen);
    const int y = height() / 2;
    painter.drawLine(0, y, width(), y);
}

} // namespace corvalo
