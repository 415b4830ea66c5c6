#include "graph/DirectSurface.h"

#include "graph/X11Present.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QWindow>

#include <cmath>

namespace corvalo {

QRect deviceRect(const QRect& logical, double ratio, QSize deviceSize) {
    const auto down = [ratio](int x) { return static_cast<int>(std::floor(x * ratio)); };
    const auto up = [ratio](int x) { return static_cast<int>(std::ceil(x * ratio)); };
    const QRect device(
        QPoint(down(logical.left()), down(logical.top())),
        QPoint(up(logical.left() + logical.width()) - 1, up(logical.top() + logical.height()) - 1));
    return device.intersected(QRect(QPoint(0, 0), deviceSize));
}

DirectSurface::DirectSurface(QWidget* parent, const char* what, Paint paint)
    : QWidget(parent), what_(what), paint_(std::move(paint)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
    }
}

DirectSurface::~DirectSurface() = default;

X11Presenter* DirectSurface::presenter() {
    if (!x11_ && !tried_ && testAttribute(Qt::WA_WState_Created) &&
        testAttribute(Qt::WA_NativeWindow)) {
        tried_ = true;
        x11_ = X11Presenter::create(winId(), what_);
        if (x11_) {
            x11_->setOnFailure([this] {
                // From inside the presenter or its event filter: leave it before dropping it.
                QMetaObject::invokeMethod(
                    this, [this] { dropPresenter(); }, Qt::QueuedConnection);
            });
            // Qt answers an expose from its own copy of the window, which what came past it
            // has left behind; a repaint asked for first makes it draw what the window showed.
            if (QWindow* window = windowHandle())
                window->installEventFilter(this);
        }
    }
    return x11_ && !x11_->failed() ? x11_.get() : nullptr;
}

QSize DirectSurface::deviceSize() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

QRect DirectSurface::toDevice(const QRect& logical) const {
    return deviceRect(logical, devicePixelRatioF(), deviceSize());
}

bool DirectSurface::paintedWhole() const {
    return paintedSize_.isValid() && paintedSize_ == deviceSize();
}

void DirectSurface::dropPresenter() {
    x11_.reset();
    paintedSize_ = QSize();
    update();
}

void DirectSurface::paintEvent(QPaintEvent* event) {
    // Marked once the owner has painted, which asks whether this paint is the first whole one.
    const bool whole = event->rect().contains(rect());
    paint_(event);
    if (whole)
        paintedSize_ = deviceSize();
}

bool DirectSurface::event(QEvent* event) {
    if (event->type() == QEvent::WinIdChange) {
        // A new native window: find out afresh whether pixels can go to it.
        x11_.reset();
        tried_ = false;
        paintedSize_ = QSize();
        if (testAttribute(Qt::WA_NativeWindow)) {
            keepOutOfWindowSearches(internalWinId());
            // The presenter asks the server about the window and waits for its answers: now,
            // while the server has just made the window, not at a first frame that may come
            // when it is stopped.
            QMetaObject::invokeMethod(
                this, [this] { presenter(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::event(event);
}

bool DirectSurface::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && x11_ && watched == windowHandle())
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace corvalo
