#include "ui/Controls.h"

#include "ui/Twips.h"

#include <QFont>
#include <QLabel>

namespace corvalo {

void placeAt(QWidget* widget, double left, double top) {
    widget->move(twips::toPixels(left, top));
}

void placeRect(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(twips::rectToPixels(left, top, width, height));
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->adjustSize();
    return label;
}

void setTextColour(QWidget* widget, ColorValue colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    widget->setPalette(palette);
}

void setBackground(QWidget* widget, ColorValue colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(colour));
    widget->setPalette(palette);
}

} // namespace corvalo
