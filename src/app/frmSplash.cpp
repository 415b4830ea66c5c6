#include "app/frmSplash.h"

#include "app/frmMain.h"
#include "resources/Resources.h"
#include "ui/Controls.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <cstdint>

#include <dlfcn.h>

namespace corvalo {

namespace {

constexpr double kClientWidth = 5985;
constexpr double kClientHeight = 4125;
const QString kPicture = QStringLiteral("splash");

// Qt's Wayland platform gives a window with an empty title the program's name, and a compositor
// that numbers like captions then captions the main window "Corvalo <2>". The splash's toplevel
// gets the empty title it has on X11 through the platform's own native resource and the
// protocol's set_title request, both looked up in the libraries already loaded; where either is
// not to be had, the splash keeps Qt's title and nothing else changes.
void clearWaylandTitle(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("wayland") || !window.windowHandle())
        return;
    void* qt = dlopen("libQt6WaylandClient.so.6", RTLD_NOW | RTLD_NOLOAD);
    void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    using Resource = void* (*)(QPlatformNativeInterface*, const QByteArray&, QWindow*);
    using Marshal = void* (*)(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, ...);
    using Version = std::uint32_t (*)(void*);
    const auto resource = reinterpret_cast<Resource>(
        qt ? dlsym(qt, "_ZN15QtWaylandClient23QWaylandNativeInterface23nativeResourceForWindowERK1"
                       "0QByteArrayP7QWindow")
           : nullptr);
    const auto marshal =
        reinterpret_cast<Marshal>(wayland ? dlsym(wayland, "wl_proxy_marshal_flags") : nullptr);
    const auto version =
        reinterpret_cast<Version>(wayland ? dlsym(wayland, "wl_proxy_get_version") : nullptr);
    void* toplevel = resource && marshal && version
                         ? resource(QGuiApplication::platformNativeInterface(),
                                    QByteArrayLiteral("xdg_toplevel"), window.windowHandle())
                         : nullptr;
    constexpr std::uint32_t kSetTitle = 2; // xdg_toplevel's request number
    if (toplevel)
        marshal(toplevel, kSetTitle, nullptr, version(toplevel), 0, "");
    if (wayland)
        dlclose(wayland);
    if (qt)
        dlclose(qt);
}

} // namespace

frmSplash::frmSplash(frmMain& main)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), main_(&main) {
    setAttribute(Qt::WA_DeleteOnClose);
    keepLeftToRight(this);
    setCursor(Qt::SizeAllCursor);
    // The picture is drawn unscaled; a client area rounded a pixel short would cut off its frame.
    setFixedSize(twips::sizeToPixels(kClientWidth, kClientHeight)
                     .expandedTo(pictureFor(kPicture, 1).size()));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // The picture fills the window from its top-left corner, drawn for the ratio of the screen
    // the window is on, wherever it goes.
    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->setGeometry(rect());
    showPicture(picture_, kPicture);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }

    clearCaption(*this);

    // The splash is a window of its own, not a child of the main window; it must not tick
    // on once the window it hands over to is gone.
    connect(&main, &QObject::destroyed, this, [this] {
        Timer1.stop();
        hide();
        deleteLater();
    });

    Timer1.setInterval(kTickMs);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1.start();
}

// The platform window gets its Wayland toplevel, and Qt's title with it, as it is first shown.
void frmSplash::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible)
        clearWaylandTitle(*this);
}

void frmSplash::Timer1_Timer() {
    if (!main_ || main_->isVisible()) {
        Timer1.stop();
        close();
        return;
    }
    main_->show();
}

// Closed by the window system before the hand-over (a close shortcut reaches even a window
// without title bar): the main window must not stay hidden with nothing left on the screen.
void frmSplash::closeEvent(QCloseEvent* event) {
    Timer1.stop();
    if (main_ && !main_->isVisible())
        main_->show();
    QWidget::closeEvent(event);
}

} // namespace corvalo
