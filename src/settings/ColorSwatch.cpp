#include "settings/ColorSwatch.h"

#include "probes/Readouts.h"
#include "settings/ValueForms.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace corvalo {

namespace {

const QString kPressAction = QAccessibleActionInterface::pressAction();

// What a screen reader sees of a swatch: a button named by whoever places it (the trace it
// colours), telling its colour, that presses as a click does.
class SwatchAccessible : public QAccessibleWidget {
public:
    explicit SwatchAccessible(ColorSwatch* swatch)
        : QAccessibleWidget(swatch, QAccessible::Button) {
        // Makes the swatch, in its accessible relations, the controller of whatever object is
        // connected to clicked().
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QString text(QAccessible::Text t) const override {
        const auto* swatch = static_cast<const ColorSwatch*>(widget());
        // A description set from outside wins over the colour, which can then still be read as the
        // Value.
        if (t == QAccessible::Value ||
            (t == QAccessible::Description && swatch->accessibleDescription().isEmpty()))
            return colourDescription(swatch->colour());
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        return QStringList{kPressAction} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        // The dialog is modal: it opens from the event loop, not inside the screen reader's call.
        if (action == kPressAction)
            QMetaObject::invokeMethod(static_cast<ColorSwatch*>(widget()), &ColorSwatch::clicked,
                                      Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }
};

// What a screen reader sees of a width spinner: a spin box whose value is the line's width.
class WidthSpinnerAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit WidthSpinnerAccessible(WidthSpinner* spinner)
        : QAccessibleWidget(spinner, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The value interface is a second base at its own address, so the cast must come before
        // the pointer turns into void*.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(spinner()->standsForWidth());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return spinner()->standsForWidth(); }
    void setCurrentValue(const QVariant& value) override {
        spinner()->chooseWidth(std::clamp(value.toInt(), 1, kSpinnerMaxWidth));
    }
    // The arrows give 1 to kSpinnerMaxWidth; a wider line typed into the width box is told as
    // it is, with the range stretched to hold it, rather than as a width the line does not have.
    QVariant maximumValue() const override {
        return std::max(kSpinnerMaxWidth, spinner()->standsForWidth());
    }
    QVariant minimumValue() const override { return 1; }
    QVariant minimumStepSize() const override { return 1; }

private:
    WidthSpinner* spinner() const { return static_cast<WidthSpinner*>(widget()); }
};

// Qt asks with the object's class name, then with those of its base classes; nullptr leaves the
// name to other factories. className() includes the namespace, so a bare "ColorSwatch" would not
// match.
QAccessibleInterface* settingsAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ColorSwatch::staticMetaObject.className()))
        return new SwatchAccessible(static_cast<ColorSwatch*>(object));
    if (className == QLatin1String(WidthSpinner::staticMetaObject.className()))
        return new WidthSpinnerAccessible(static_cast<WidthSpinner*>(object));
    return nullptr;
}

void installAccessibles() {
    // installFactory returns nothing, so the comma supplies the value; the static initialiser runs
    // once, however many controls are built.
    static const bool installed = (QAccessible::installFactory(settingsAccessible), true);
    Q_UNUSED(installed);
}

// The style's own focus mark, on the colour beneath it.
void drawFocusMark(QWidget& widget, QPainter& painter, const QRect& rect, const QColor& beneath) {
    QStyleOptionFocusRect option;
    // initFrom sets the rect to the whole widget's, so the given one has to follow it.
    option.initFrom(&widget);
    option.rect = rect;
    option.backgroundColor = beneath;
    widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &widget);
}

// A ring of black around a ring of white: whatever colour the box holds, one of the two stands
// out from it by at least 4.5 : 1, where a style's own mark in one colour may vanish on it.
void drawTwoToneMark(QPainter& painter, const QRect& outer) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(outer);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

} // namespace

QString colourDescription(ColorValue colour) {
    const QColor c = toQColor(colour);
    return QCoreApplication::translate("ColorSwatch", "red %1, green %2, blue %3")
        .arg(plainFigure(c.red()), plainFigure(c.green()), plainFigure(c.blue()));
}

bool pressesSwatch(int key, Qt::KeyboardModifiers modifiers) {
    // Enter on the keypad carries KeypadModifier, so that one is let through; Shift+Space is
    // refused.
    if (modifiers & ~Qt::KeypadModifier)
        return false;
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

ColorSwatch::ColorSwatch(ColorValue colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    installAccessibles();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ColorSwatch::setColour(ColorValue colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
    // The event is sent only while accessibility is in use; setting the same colour again has
    // already returned and announces nothing.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(colour_));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // drawRect covers one pixel more than the rect's size, hence -3 against 2: in a 20 by 20 box
    // black takes pixels 2 to 17 and white 3 to 16, clear of the border at 0 and 19.
    if (hasFocus())
        drawTwoToneMark(painter, rect().adjusted(2, 2, -3, -3));
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // The release goes to the widget that took the press, so dragging off the box before letting
    // go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ColorSwatch::keyPressEvent(QKeyEvent* event) {
    // Repeats are left out so that a held key emits once; unhandled keys go to QWidget, which
    // leaves them to the parent.
    if (!event->isAutoRepeat() && pressesSwatch(event->key(), event->modifiers())) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

WidthSpinner::WidthSpinner(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    installAccessibles();
    setFocusPolicy(Qt::StrongFocus);
}

void WidthSpinner::setWidthAccess(std::function<int()> width,
                                  std::function<void(int)> chooseWidth) {
    // Whatever the two functions capture must stay valid for as long as the spinner may call them.
    width_ = std::move(width);
    chooseWidth_ = std::move(chooseWidth);
}

int WidthSpinner::standsForWidth() const {
    return width_ ? width_() : value();
}

// Without a function, setValue bounds the width to the scroll bar's own range and emits
// valueChanged if the position changes.
void WidthSpinner::chooseWidth(int width) {
    if (chooseWidth_)
        chooseWidth_(width);
    else
        setValue(width);
}

void WidthSpinner::paintEvent(QPaintEvent* event) {
    // The bar is painted first, or it would cover the mark.
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    drawFocusMark(*this, painter, rect(), palette().color(QPalette::Window));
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

void PreviewLine::placeAlong(int left, int right, int y) {
    // The extra 1 keeps an odd widest line from being cut off: for a maximum of 7, half is 4 and
    // the box 8 rows high, and the line fills rows 1 to 7. The even height puts the middle row
    // exactly on y.
    const int half = kMaxLineWidth / 2 + 1;
    setGeometry(left, y - half, right - left, 2 * half);
}

// A pen of width w over the row y covers the rows from y - w / 2 on, w of them.
QRect PreviewLine::lineRect() const {
    const int y = height() / 2;
    // With the middle row at 20 in the parent, width 3 covers rows 19 to 21 and width 4 rows 18 to
    // 21.
    return QRect(x(), this->y() + y - width_ / 2, width(), width_);
}

void PreviewLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // lineRect() is in the parent's coordinates, the painter in the widget's own; taking off pos()
    // lets both share one formula.
    painter.fillRect(lineRect().translated(-pos()), toQColor(colour_));
}

} // namespace corvalo
