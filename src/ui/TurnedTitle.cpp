#include "ui/TurnedTitle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvalo {

TurnedTitle::TurnedTitle(QWidget* parent) : QLabel(parent) {}

void TurnedTitle::setTitle(const QString& title, const QFont& font) {
    title_ = title;
    titleFont_ = font;
    update();
}

void TurnedTitle::paintEvent(QPaintEvent* event) {
    if (title_.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(titleFont_);
    painter.setPen(Qt::black);
    // A quarter turn against the clock: along the words runs up the label, their tops face left.
    painter.translate(0, height());
    painter.rotate(-90);
    const QFontMetricsF metrics(titleFont_);
    const double along = std::round((height() - metrics.horizontalAdvance(title_)) / 2);
    // As in the picture, the baseline lies where the letters sit centred across the label.
    const double baseline = std::round((width() + metrics.capHeight()) / 2);
    painter.drawText(QPointF(along, baseline), title_);
}

} // namespace corvalo
