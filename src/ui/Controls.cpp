#include "ui/Controls.h"

#include "ui/Twips.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QTextDocument>

namespace corvalo {

namespace {

// Owned by its button. The press happens on the key's press, not its release, as a push
// button in a dialog does it, and a held key presses once.
class EnterPresses : public QObject {
public:
    explicit EnterPresses(QAbstractButton* button) : QObject(button), button_(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (!isEnterKey(key->key(), key->modifiers()))
            return false;
        if (!key->isAutoRepeat() && button_->isEnabled())
            button_->click();
        // Repeats and presses on a disabled button are swallowed too, so that no parent widget
        // acts on them.
        return true;
    }

private:
    QAbstractButton* button_;
};

const char* const kRoleProperty = "corvalo.accessibleRole";

// Null leaves the object to Qt's other factories, so only widgets marked by setAccessibleRole are
// answered here.
QAccessibleInterface* windowAccessible(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void placeAt(QWidget* widget, double left, double top) {
    widget->move(twips::toPixels(left, top));
}

void placeRect(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(twips::rectToPixels(left, top, width, height));
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    // Measured once text and font are both set; a later setText does not resize the label by
    // itself.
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

QString plainToolTip(const QString& text) {
    // "<b>x</b>" becomes escaped HTML, which the tool tip renders back to those same characters.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void keepLeftToRight(QWidget* window) {
    window->setLayoutDirection(Qt::LeftToRight);
}

void setAccessibleRole(QWidget* window, QAccessible::Role role) {
    static const bool factoryInstalled = (QAccessible::installFactory(windowAccessible), true);
    Q_UNUSED(factoryInstalled);
    window->setProperty(kRoleProperty, static_cast<int>(role));
    // Newer Qt makes and caches the window's interface as soon as its title is set, with the
    // plain widget's role; drop it so that the next one asked for comes from the factory.
    if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(window);
        cached && cached->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

bool isEnterKey(int key, Qt::KeyboardModifiers modifiers) {
    // Keypad Enter carries KeypadModifier, which is masked out; Shift+Enter leaves a bit set and
    // is refused.
    return !(modifiers & ~Qt::KeypadModifier) && (key == Qt::Key_Return || key == Qt::Key_Enter);
}

void pressOnEnter(QAbstractButton* button) {
    button->installEventFilter(new EnterPresses(button));
}

} // namespace corvalo
