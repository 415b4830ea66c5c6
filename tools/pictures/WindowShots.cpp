/*
 * Takes a picture of a widget's contents and paints a window frame round it: border, title bar
 * with icon and caption, and caption buttons. frameWindow runs the steps and notes where the
 * contents begin, and WindowShot::place uses that to find a control in the finished picture.
 * Coordinates are in device-independent units throughout; the image holds the screen's ratio times
 * as many pixels and carries that ratio, so the painter does the conversion.
 */
#include "WindowShots.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace corvalo::pictures {
namespace {

const QColor kFrameFace(226, 226, 226);
const QColor kFrameEdge(96, 96, 96);
const QColor kFrameLight(250, 250, 250);
const QColor kTitleLeft(22, 58, 120);
const QColor kTitleRight(92, 140, 204);
const QColor kGlyph(32, 32, 32);

constexpr int kBoxGap = 2; // between the caption buttons and around them

// Makes a one-pixel pen cover, at any ratio, the pixels it covers at a ratio of 1: Qt lays such
// a pen right of and below its line at 1, but centres the wider device pen of a higher ratio on
// the line, half a pixel up and to the left.
class OnPixels {
public:
    // The shift lasts as long as this object, and its end also restores the pen and any other
    // painter state set meanwhile. It must end before the painter does.
    explicit OnPixels(QPainter& painter) : painter_(painter) {
        painter_.save();
        if (painter_.device()->devicePixelRatio() != 1)
            painter_.translate(0.5, 0.5);
    }
    ~OnPixels() { painter_.restore(); }
    // A copy would restore the painter a second time.
    OnPixels(const OnPixels&) = delete;
    OnPixels& operator=(const OnPixels&) = delete;

private:
    QPainter& painter_;
};

void paintBorder(QPainter& painter, const QRect& outer) {
    // Filled before the half-pixel shift, which is meant for pen lines only and would push a fill
    // off its pixels.
    painter.fillRect(outer, kFrameFace);
    const OnPixels onPixels(painter);
    painter.setPen(kFrameEdge);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, hence the -1: for a width
    // of 362 it covers columns 0 and 361.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(kFrameLight);
    painter.drawRect(outer.adjusted(1, 1, -2, -2));
}

QFont captionFont(const FrameStyle& style) {
    QFont font(QStringLiteral("Liberation Sans"));
    // The title height must be more than 6, or 4 for a tool window, to leave the type a size.
    font.setPixelSize(style.toolWindow ? style.titleHeight - 4 : style.titleHeight - 6);
    font.setBold(true);
    return font;
}

// One caption button; `glyph` 0 minimise, 1 maximise, 2 close.
void paintCaptionButton(QPainter& painter, const QRect& box, int glyph) {
    painter.fillRect(box, kFrameFace);
    const QRect mark = box.adjusted(4, 3, -4, -3);
    // The minimise mark is a fill two pixels high, so it too comes before the shift.
    if (glyph == 0)
        painter.fillRect(QRect(mark.left(), mark.bottom() - 1, mark.width() - 1, 2), kGlyph);

    const OnPixels onPixels(painter);
    painter.setPen(kFrameLight);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    // Drawn after the light lines, so the dark edge takes the top right and bottom left corners.
    painter.setPen(kFrameEdge);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());

    painter.setPen(QPen(kGlyph, 1));
    if (glyph == 1) {
        painter.drawRect(mark.adjusted(0, 0, -1, -1));
        // A second line under the top edge makes it two pixels thick, like a small title bar.
        painter.drawLine(mark.left(), mark.top() + 1, mark.right() - 1, mark.top() + 1);
    } else if (glyph == 2) {
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
        // Each diagonal is drawn again one pixel over, to thicken the cross.
        painter.drawLine(mark.topLeft() + QPoint(1, 0), mark.bottomRight() + QPoint(0, -1));
        painter.drawLine(mark.topRight() + QPoint(-1, 0), mark.bottomLeft() + QPoint(0, -1));
    }
}

// Returns the left edge of the leftmost caption button, where the caption must end.
int paintCaptionButtons(QPainter& painter, const QRect& bar, const FrameStyle& style) {
    // A bar 18 high gives buttons 14 high and 16 wide.
    const int height = bar.height() - 2 * kBoxGap;
    const int width = height + 2;
    int right = bar.right() - kBoxGap;
    const int count = style.toolWindow ? 1 : 3;
    for (int i = 0; i < count; ++i) {
        const QRect box(right - width + 1, bar.top() + kBoxGap, width, height);
        // Goes from right to left: close, maximise, minimise. A tool window stops after the first
        // and so has only close.
        paintCaptionButton(painter, box, 2 - i);
        // The close button is set apart: the next one ends 4 units left of its left edge.
        right = box.left() - (i == 0 ? kBoxGap * 2 : 0);
    }
    return right;
}

void paintTitleBar(QPainter& painter, const QRect& bar, const QString& caption,
                   const FrameStyle& style, const QImage& icon) {
    QLinearGradient ground(bar.topLeft(), bar.topRight());
    ground.setColorAt(0, kTitleLeft);
    ground.setColorAt(1, kTitleRight);
    painter.fillRect(bar, ground);

    int textLeft = bar.left() + 4;
    if (!style.toolWindow && !icon.isNull()) {
        // The size in units, not pixels, counts here: a 32-pixel icon with a ratio of 2 takes 16.
        // A low bar shrinks it to leave a pixel above and below.
        const int side =
            std::min(static_cast<int>(icon.deviceIndependentSize().height()), bar.height() - 2);
        const QRect place(textLeft, bar.top() + (bar.height() - side) / 2, side, side);
        painter.drawImage(place, icon);
        textLeft = place.right() + 4;
    }
    // Must come before the caption, whose rectangle ends where the buttons begin.
    const int textRight = paintCaptionButtons(painter, bar, style);
    painter.setFont(captionFont(style));
    painter.setPen(Qt::white);
    painter.drawText(QRect(textLeft, bar.top(), textRight - textLeft, bar.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, caption);
}

// The title bar's icon, for a screen of `ratio`.
QImage titleIcon(qreal ratio) {
    constexpr int kSide = 16;
    // Any ratio above 1 takes the 32-pixel icon, marked with a ratio of 2, so it still measures 16
    // units. If the picture cannot be loaded the icon is null, and the title bar leaves it out.
    const int side = ratio > 1 ? 2 * kSide : kSide;
    QImage icon(QStringLiteral(":/pictures/icon-%1.png").arg(side));
    icon.setDevicePixelRatio(static_cast<qreal>(side) / kSide);
    return icon;
}

} // namespace

// `control` must lie inside `window`, as mapTo needs an ancestor.
QRect WindowShot::place(const QWidget& window, const QWidget& control) const {
    const QPoint topLeft = control.mapTo(&window, QPoint(0, 0));
    return {topLeft + clientOrigin, control.size()};
}

WindowShot frameWindow(QWidget& window, const QString& caption, const FrameStyle& style) {
    const QSize outer = window.size();
    // The frame goes inside the window's own size, so the contents lose a strip at the right and
    // the foot. With a border of 3 and a title height of 20, a window of 362 x 274 shows 356 x 248
    // of itself.
    const QRect client(0, 0, outer.width() - 2 * style.border,
                       outer.height() - 2 * style.border - style.titleHeight);
    // Grabbed at the window's own ratio, as its screen shows it.
    const QPixmap grabbed = window.grab(client);
    const qreal ratio = grabbed.devicePixelRatio();

    WindowShot shot;
    shot.clientOrigin = QPoint(style.border, style.border + style.titleHeight);
    shot.image = QImage(outer * ratio, QImage::Format_RGB32);
    // Set before the painter starts, so that it works in units from its first call.
    shot.image.setDevicePixelRatio(ratio);
    QPainter painter(&shot.image);
    paintBorder(painter, QRect(QPoint(0, 0), outer));
    // One unit less than the title height leaves a row of frame colour between the bar and the
    // contents.
    const QRect bar(style.border, style.border, client.width(), style.titleHeight - 1);
    paintTitleBar(painter, bar, caption, style, titleIcon(ratio));
    painter.drawPixmap(shot.clientOrigin, grabbed);
    return shot;
}

} // namespace corvalo::pictures
