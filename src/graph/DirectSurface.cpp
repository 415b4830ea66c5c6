#include "graph/DirectSurface.h"

#include <QGuiApplication>

namespace corvalo {

DirectSurface::DirectSurface(QWidget* parent, Owner owner)
    : QWidget(parent), owner_(std::move(owner)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
    }
}

void DirectSurface::paintEvent(QPaintEvent* event) {
    owner_.paint(event);
}

bool DirectSurface::event(QEvent* event) {
    if (event->type() == QEvent::WinIdChange)
        owner_.windowChanged();
    return QWidget::event(event);
}

} // namespace corvalo
