#include "ui/Dialogs.h"

#include <QColorDialog>
#include <QMessageBox>

namespace corvalo {

namespace {

std::optional<ColorValue> pickColourWithDialog(ColorValue initial, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(toQColor(initial), parent);
    // Back to the window the dialog was opened from: left alone, some window managers give the
    // focus to another of the program's windows, or none.
    if (parent && parent->window()->isVisible()) {
        parent->window()->raise();
        parent->window()->activateWindow();
    }
    if (!chosen.isValid())
        return std::nullopt;
    return fromQColor(chosen);
}

void showMessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Corvalo"), text, QMessageBox::Ok, parent);
    // A message may carry a name from outside the program, such as a file's.
    box.setTextFormat(Qt::PlainText);
    // A box that belongs to a window kept on top of all others must not open beneath it.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

Dialogs Dialogs::standard() {
    return {pickColourWithDialog, showMessageBox};
}

} // namespace corvalo
