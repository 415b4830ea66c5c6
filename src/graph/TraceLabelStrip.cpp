/*
 * Draws the text labels of the three series in one strip and keeps the strip up to date with as
 * little repainting as it can. A setter changes the label state, works out the area in logical
 * pixels and hands it to redraw(), which tries the direct X path first and falls back to Qt's
 * paint. Both ways end in composed(), which copies cached label pictures onto the background for
 * one device rectangle. Areas the connection cannot take yet collect in unsent_ until a later
 * redraw, the timer or a whole paint covers them. Accessible interfaces read the same label state,
 * so that state has to be changed before a change is announced.
 */
#include "graph/TraceLabelStrip.h"

#include "graph/DirectSurface.h"
#include "graph/X11Present.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolTip>
#include <QWindow>

#include <cmath>
#include <cstring>

namespace corvalo {

namespace {

// As a plain text label lays out and draws its text.
int textFlags(const QString& text) {
    // The direction comes from the text itself, not from the widget's layout. relayText() measures
    // and picture() draws with these flags, so a flag changed for one of them alone would make the
    // text miss its box.
    return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs |
           (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

// Growing a by one row above and below makes rectangles that merely abut count as touching. With a
// on rows 10 to 19, b starting at row 20 gives their union, while b starting at row 21 gives an
// empty rectangle, the sign for "keep them apart". Columns are not grown, so the two must overlap
// across.
QRect unitedIfTouching(const QRect& a, const QRect& b) {
    return a.adjusted(0, -1, 0, 1).intersects(b) ? a.united(b) : QRect();
}

// What a screen reader sees of one shown label: static text named by the label's text.
class StripLabelAccessible : public QAccessibleInterface {
public:
    StripLabelAccessible(TraceLabelStrip* strip, int series) : strip_(strip), series_(series) {}

    bool isValid() const override { return strip_ && strip_->isShown(series_); }
    // No QObject stands behind a single label, so Qt cannot find this interface by object;
    // StripAccessible registers it by hand and keeps its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return strip_ ? QAccessible::queryAccessibleInterface(strip_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return strip_ && t == QAccessible::Name ? strip_->text(series_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!strip_)
            return {};
        // The label's rectangle is in strip coordinates; a screen reader expects screen
        // coordinates, so the corner is mapped and the size kept.
        const QRect r = strip_->labelRect(series_);
        return QRect(strip_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !strip_ || !strip_->isShown(series_) || !strip_->isVisible();
        return state;
    }

private:
    // Becomes null when the strip is destroyed, as a screen reader may still hold this interface
    // then. The methods that read the strip test it first.
    QPointer<TraceLabelStrip> strip_;
    int series_;
};

// The strip as a screen reader sees it: a container of its shown labels. The drawing surface
// is no part of what it shows and would read as an unnamed filler.
class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(TraceLabelStrip* strip)
        : QAccessibleWidget(strip, QAccessible::Client), strip_(strip) {}
    // The label interfaces were registered by label() and do not go away with this object. An id
    // of 0 marks a label nobody has asked for.
    ~StripAccessible() override {
        for (QAccessible::Id id : ids_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    // Made on first request and then found again by id, so that a label keeps one identity for the
    // screen reader, also through being hidden and shown. Registering hands the new object to Qt's
    // accessibility cache.
    QAccessibleInterface* label(int series) const {
        if (!ids_[series])
            ids_[series] =
                QAccessible::registerAccessibleInterface(new StripLabelAccessible(strip_, series));
        return QAccessible::accessibleInterface(ids_[series]);
    }

    int childCount() const override {
        int shown = 0;
        for (int s = 0; s < kSeriesCount; ++s)
            shown += strip_->isShown(s) ? 1 : 0;
        return shown;
    }
    // The index counts shown labels, not series: with series 0 hidden, child(0) is series 1. The
    // index is decremented only for shown labels, because && skips it for the others.
    QAccessibleInterface* child(int index) const override {
        for (int s = 0; s < kSeriesCount; ++s)
            if (strip_->isShown(s) && index-- == 0)
                return label(s);
        return nullptr;
    }
    // Inverse of child(). A shown label without an interface yet still takes up a place, so the
    // count goes on past it.
    int indexOfChild(const QAccessibleInterface* child) const override {
        int index = 0;
        for (int s = 0; s < kSeriesCount; ++s) {
            if (!strip_->isShown(s))
                continue;
            if (ids_[s] && QAccessible::accessibleInterface(ids_[s]) == child)
                return index;
            ++index;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const int series = strip_->labelAt(strip_->mapFromGlobal(QPoint(x, y)));
        return series < 0 ? nullptr : label(series);
    }

private:
    TraceLabelStrip* strip_;
    // Mutable because Qt's const queries create the label interfaces on demand.
    mutable std::array<QAccessible::Id, kSeriesCount> ids_{};
};

// Qt offers a factory the class names of an object; a null answer lets it go on to other names and
// factories. The name compared here is what justifies the cast.
QAccessibleInterface* stripAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TraceLabelStrip::staticMetaObject.className()))
        return new StripAccessible(static_cast<TraceLabelStrip*>(object));
    return nullptr;
}

// Tells a screen reader of a change to a label, when one listens.
void tellAccessibility(TraceLabelStrip* strip, int series, QAccessible::Event change) {
    // Leaving early also avoids building interfaces when nobody would read them.
    if (!QAccessible::isActive())
        return;
    // The cast fails if the strip's interface is not the one made by stripAccessible(), or if
    // there is none; there is no label() to call then.
    auto* accessible = dynamic_cast<StripAccessible*>(QAccessible::queryAccessibleInterface(strip));
    if (!accessible)
        return;
    QAccessibleEvent event(accessible->label(series), change);
    QAccessible::updateAccessibility(&event);
}

} // namespace

// Works in device pixels throughout. Pixels are copied, not blended, so a later label covers an
// earlier one including its background, and the pictures must be 32-bit like the result.
QImage composeStrip(const QRect& area, QRgb background, std::span<const PlacedLabel> labels) {
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(background);
    for (const PlacedLabel& label : labels) {
        // Clipping keeps both row pointers within their images. For an area of rows 40 to 59 and a
        // 16-row label at row 50, rows 50 to 59 remain: label row 0 goes to output row 10, and the
        // label's last 6 rows are left out.
        const QRect where = QRect(label.at, label.image->size()).intersected(area);
        if (where.isEmpty())
            continue;
        const std::size_t bytes = std::size_t(where.width()) * 4;
        for (int y = where.top(); y <= where.bottom(); ++y)
            std::memcpy(out.scanLine(y - area.top()) + (where.left() - area.left()) * 4,
                        label.image->constScanLine(y - label.at.y()) +
                            (where.left() - label.at.x()) * 4,
                        bytes);
    }
    return out;
}

// Finds what to redraw when a label moves: the place it leaves and the place it takes, cut to the
// strip. A 16-row label moving from 100 to 103 gives one rectangle of rows 100 to 118; moving from
// 100 to 150 gives two of 16 rows, sparing the rows between.
std::vector<QRect> labelMoveArea(const QRect& before, const QRect& after, const QSize& strip) {
    const QRect inside(QPoint(0, 0), strip);
    const QRect left = before.intersected(inside);
    const QRect covers = after.intersected(inside);
    if (left == covers)
        return {};
    // One end lies wholly outside the strip, so only the other needs drawing.
    if (left.isEmpty() || covers.isEmpty())
        return {left.isEmpty() ? covers : left};
    if (const QRect both = unitedIfTouching(left, covers); !both.isEmpty())
        return {both};
    return {left, covers};
}

TraceLabelStrip::TraceLabelStrip(QWidget* parent)
    : QWidget(parent),
      surface_(new DirectSurface(this, "the label strip",
                                 [this](QPaintEvent* event) { paintSurface(event); })) {
    // The static initialiser installs the factory once per process, however many strips are made.
    static const bool accessibleInstalled = (QAccessible::installFactory(stripAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    unsentTimer_.setSingleShot(true);
    connect(&unsentTimer_, &QTimer::timeout, this, &TraceLabelStrip::sendUnsent);
}

TraceLabelStrip::~TraceLabelStrip() = default;

void TraceLabelStrip::setText(int series, const QString& text) {
    if (labels_[series].text == text)
        return;
    // Taken before the text changes, since relayText() replaces the size. The union with the new
    // rectangle clears the tail of a longer old text: going from 80 to 50 pixels wide still
    // redraws 80.
    const QRect before = labelRect(series);
    labels_[series].text = text;
    relayText(series);
    if (labels_[series].shown)
        redraw({before.united(labelRect(series))});
    tellAccessibility(this, series, QAccessible::NameChanged);
}

// Measures the text in a box far larger than a label, without vertical centring as only the size
// is wanted. Empty text gets an empty size, which picture() and composed() take as nothing to
// draw. The cached picture no longer fits and is dropped.
void TraceLabelStrip::relayText(int series) {
    Label& label = labels_[series];
    label.size = label.text.isEmpty()
                     ? QSize()
                     : fontMetrics()
                           .boundingRect(0, 0, 2000, 2000,
                                         textFlags(label.text) & ~Qt::AlignVCenter, label.text)
                           .size();
    label.picture = QImage();
}

void TraceLabelStrip::setColour(int series, const QColor& colour) {
    if (labels_[series].colour == colour)
        return;
    // The size does not depend on the colour, so the picture alone is dropped and the label's
    // rectangle stays valid.
    labels_[series].colour = colour;
    labels_[series].picture = QImage();
    if (labels_[series].shown)
        redraw({labelRect(series)});
}

void TraceLabelStrip::setShown(int series, bool shown) {
    if (labels_[series].shown == shown)
        return;
    // Set before the redraw, as composed() leaves out hidden labels: hiding one thus paints the
    // background, or a label beneath it, over its place.
    labels_[series].shown = shown;
    redraw({labelRect(series)});
    tellAccessibility(this, series, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
}

void TraceLabelStrip::setTop(int series, int top) {
    std::array<int, kSeriesCount> tops{};
    // The other labels are passed their present tops, which setTops() skips as unchanged.
    for (int s = 0; s < kSeriesCount; ++s)
        tops[s] = s == series ? top : labels_[s].top;
    setTops(tops);
}

void TraceLabelStrip::setTops(const std::array<int, kSeriesCount>& tops) {
    // All the moves of a frame go out together, in one flush.
    std::vector<QRect> area;
    for (int s = 0; s < kSeriesCount; ++s) {
        if (labels_[s].top == tops[s])
            continue;
        const QRect before = labelRect(s);
        // Stored for hidden labels too, so that one shown later appears at its current place.
        labels_[s].top = tops[s];
        if (!labels_[s].shown)
            continue;
        // Room once for every move of the frame, each of at most two rectangles.
        if (area.empty())
            area.reserve(2 * kSeriesCount);
        for (const QRect& r : labelMoveArea(before, labelRect(s), size()))
            area.push_back(r);
    }
    redraw(area);
}

void TraceLabelStrip::setBackground(const QColor& colour) {
    if (background_ == colour)
        return;
    background_ = colour;
    // The background is painted into each cached picture, so all of them are out of date.
    forgetPictures();
    redraw({rect()});
}

QSize TraceLabelStrip::labelSize(int series) const {
    return labels_[series].size;
}

// In logical pixels, at the strip's left edge. The top is not limited to the strip; the drawing
// code does the clipping.
QRect TraceLabelStrip::labelRect(int series) const {
    return QRect(QPoint(0, labels_[series].top), labels_[series].size);
}

int TraceLabelStrip::labelAt(const QPoint& point) const {
    // The one drawn last lies on top.
    for (int s = kSeriesCount - 1; s >= 0; --s)
        if (labels_[s].shown && labelRect(s).contains(point))
            return s;
    return -1;
}

void TraceLabelStrip::forgetPictures() {
    for (Label& label : labels_)
        label.picture = QImage();
}

double TraceLabelStrip::ratio() const {
    return surface_->devicePixelRatioF();
}

// Returns the cached picture, drawing it first if a change has dropped it. A new device pixel
// ratio drops all pictures, as their pixel sizes depend on it. For empty text the result is a null
// image.
const QImage& TraceLabelStrip::picture(int series) {
    const double r = ratio();
    if (r != pictureRatio_) {
        forgetPictures();
        pictureRatio_ = r;
    }
    Label& label = labels_[series];
    if (!label.picture.isNull() || label.size.isEmpty())
        return label.picture;
    // Sized in device pixels: a label of 41 by 16 at a ratio of 1.5 gets 62 by 24.
    label.picture = QImage((QSizeF(label.size) * r).toSize(), QImage::Format_RGB32);
    // Drawn at the strip's own resolution, so that the type has the size it has on the strip.
    label.picture.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    // An inch is 0.0254 m, so 96 dots per inch become 3780 per metre. This has to be set before
    // the painter is opened on the picture.
    label.picture.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    label.picture.setDevicePixelRatio(r);
    // The picture must be opaque all over, because composeStrip() copies its rows whole.
    label.picture.fill(background_);
    QPainter painter(&label.picture);
    painter.setFont(font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, label.colour);
    style()->drawItemText(&painter, QRect(QPoint(0, 0), label.size), textFlags(label.text), palette,
                          true, label.text, QPalette::WindowText);
    return label.picture;
}

QImage TraceLabelStrip::composed(const QRect& deviceArea) {
    const double r = ratio();
    // Holds pointers to the cached pictures, not copies, so no picture may be dropped before
    // composeStrip() has run. The first picture() call settles the ratio for those that follow.
    std::array<PlacedLabel, kSeriesCount> placed;
    std::size_t count = 0;
    for (int s = 0; s < kSeriesCount; ++s) {
        if (!labels_[s].shown || labels_[s].size.isEmpty())
            continue;
        const QImage& image = picture(s);
        placed[count++] = {&image, QPoint(0, static_cast<int>(std::lround(labels_[s].top * r)))};
    }
    return composeStrip(deviceArea, background_.rgb(),
                        std::span<const PlacedLabel>(placed.data(), count));
}

void TraceLabelStrip::redraw(const std::vector<QRect>& area) {
    // A true result means the area was sent or is waiting to be sent, so Qt has nothing to paint.
    if (area.empty() || redrawDirectly(area))
        return;
    // The direct path is not available while older areas still wait for it. One paint of the whole
    // surface covers them and the new area together.
    if (!unsent_.isEmpty()) {
        unsent_ = QRegion();
        surface_->update();
        return;
    }
    for (const QRect& r : area)
        surface_->update(r);
}

void TraceLabelStrip::sendUnsent() {
    // An empty area asks for the waiting parts alone. If the connection is still full,
    // redrawDirectly() starts the timer again and returns true; on false, Qt repaints everything.
    if (!unsent_.isEmpty() && !redrawDirectly({})) {
        unsent_ = QRegion();
        surface_->update();
    }
}

bool TraceLabelStrip::presentsDirectly() const {
    return surface_->existingPresenter() != nullptr;
}

bool TraceLabelStrip::redrawDirectly(const std::vector<QRect>& area) {
    X11Presenter* x11 = surface_->presenter();
    if (!x11 || !surface_->isVisible())
        return false;
    // Nothing of this size is on the screen yet: Qt's paint puts it there whole.
    if (!surface_->paintedWhole())
        return false;
    std::vector<QRect> deviceRects;
    deviceRects.reserve(area.size());
    for (const QRect& r : area)
        if (const QRect device = surface_->toDevice(r); !device.isEmpty())
            deviceRects.push_back(device);
    // New areas join those that wait. A region's rectangles do not overlap, so a pixel in both is
    // sent once.
    if (!unsent_.isEmpty()) {
        for (const QRect& r : deviceRects)
            unsent_ += r;
        deviceRects.assign(unsent_.begin(), unsent_.end());
    }
    if (deviceRects.empty())
        return true;
    // The tick never waits on the X server: what the connection cannot take now waits for
    // a later redraw. Qt's paint is no way round it, as Qt waits for the server to be done
    // with what it painted before.
    if (!x11->sendsAtOnce(deviceRects)) {
        // Areas are kept rather than pictures: they are composed when they are finally sent, and
        // so show the labels as they are by then.
        unsent_ = QRegion();
        for (const QRect& r : deviceRects)
            unsent_ += r;
        unsentTimer_.start(kUnsentRetryMs);
        return true;
    }
    unsent_ = QRegion();
    unsentTimer_.stop();
    std::vector<X11Presenter::RgbPiece> pieces;
    pieces.reserve(deviceRects.size());
    for (const QRect& device : deviceRects)
        pieces.push_back({composed(device), device.topLeft()});
    return x11->put(pieces);
}

void TraceLabelStrip::paintSurface(QPaintEvent* event) {
    const double r = ratio();
    const QRect device = surface_->toDevice(event->rect());
    if (device.isEmpty())
        return;
    // A paint of the whole strip includes whatever was waiting. A partial one may not, so the
    // waiting areas are kept for the timer.
    if (event->rect().contains(rect()))
        unsent_ = QRegion();
    QImage part = composed(device);
    // With the ratio set and the position divided by it, each composed pixel lands on one device
    // pixel, unscaled.
    part.setDevicePixelRatio(r);
    QPainter painter(surface_);
    painter.drawImage(QPointF(device.left() / r, device.top() / r), part);
}

bool TraceLabelStrip::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // A label's tip tells its Series' current figure, made only as the pointer rests on it.
    const auto* help = static_cast<QHelpEvent*>(event);
    const int series = labelAt(help->pos());
    if (series < 0 || !tipText_) {
        QToolTip::hideText();
        // Left unaccepted, the event can go on to a parent widget, which may have a tip of its
        // own.
        event->ignore();
        return true;
    }
    // The rectangle ties the tip to this label: Qt hides it once the pointer leaves that area.
    QToolTip::showText(help->globalPos(), tipText_(series), this, labelRect(series));
    return true;
}

void TraceLabelStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The surface covers the strip exactly, so both share one coordinate system; labelRect() and
    // paint events are used on either without conversion.
    surface_->setGeometry(rect());
}

void TraceLabelStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Sizes come from the font's metrics, so hidden labels are measured again as well. The old
        // and new extents may differ for each label, hence the repaint of the whole surface.
        for (int s = 0; s < kSeriesCount; ++s)
            relayText(s);
        surface_->update();
    }
}

} // namespace corvalo
