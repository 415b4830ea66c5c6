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

QSize expectedFrameExtra(const QWidget& window, const QWidget& framedLike) {
    const auto frameOf = [](const QWidget& w) { return w.frameGeometry().size() - w.size(); };
    const QSize own = frameOf(window);
    return own.isNull() ? frameOf(framedLike) : own;
}

void setOuterSize(QWidget& window, double width, double height, bool fixed,
                  const QWidget& framedLike) {
    const QSize client =
        twips::sizeToPixels(width, height) - expectedFrameExtra(window, framedLike);
    if (fixed)
        window.setFixedSize(client);
    else
        window.resize(client);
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
