#include "ui/FocusHandover.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#ifdef CORVALO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace corvalo {

namespace {

#ifdef CORVALO_HAVE_XCB
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t inputFocus(xcb_connection_t* connection) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return focus;
}

xcb_window_t windowId(const QWidget& window) {
    return window.testAttribute(Qt::WA_WState_Created)
               ? static_cast<xcb_window_t>(window.internalWinId())
               : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const auto length = static_cast<uint16_t>(std::strlen(name));
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

QByteArray propertyOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                      xcb_atom_t type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr);
    QByteArray value;
    if (reply && reply->type == type)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// The running window manager's name, by the window it names on the root window.
QByteArray windowManagerName(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const QByteArray check =
        propertyOf(connection, screen->root, internAtom(connection, "_NET_SUPPORTING_WM_CHECK"),
                   XCB_ATOM_WINDOW);
    if (check.size() != sizeof(xcb_window_t))
        return {};
    xcb_window_t wm = 0;
    std::memcpy(&wm, check.constData(), sizeof wm);
    return propertyOf(connection, wm, internAtom(connection, "_NET_WM_NAME"),
                      internAtom(connection, "UTF8_STRING"));
}

// i3 names in _NET_ACTIVE_WINDOW only a focus it gives itself: after the program's own move
// it would go on naming the closed window. It gives the focus back to the main window itself.
bool managerTakesFocusMoves(xcb_connection_t* connection) {
    return windowManagerName(connection) != "i3";
}

// Whatever else has the focus, the user or the window manager put it there.
bool mayPassInputFocus(const QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = windowId(window);
    return connection && id != XCB_WINDOW_NONE && inputFocus(connection) == id &&
           managerTakesFocusMoves(connection);
}

void passInputFocus(const QWidget& to, quint32 time) {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = windowId(to);
    if (!connection || id == XCB_WINDOW_NONE)
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id,
                        time != 0 ? time : XCB_CURRENT_TIME);
    xcb_flush(connection);
}
#endif

bool isUserInput(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
           type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
}

// Lives as long as the window it watches and keeps the time of the user's last key press or
// click in it: the window's QWindow sees every one first, a shortcut's key as well.
class FocusHandover : public QObject {
public:
    FocusHandover(QWidget& window, QWidget& to) : QObject(&window), window_(window), to_(&to) {
        setObjectName(kName);
    }

    static constexpr const char* kName = "corvalo_focusHandover";

    void watch(std::function<bool()> wanted) {
        wanted_ = std::move(wanted);
        QWindow* native = window_.windowHandle();
        if (!native || native == native_)
            return;
        if (native_)
            native_->removeEventFilter(this);
        native_ = native;
        active_ = window_.isActiveWindow();
        native->installEventFilter(this);
        // Emitted before Qt unmaps the window.
        connect(native, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                hiding();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt takes the activation away before the window is hidden, as it hides it.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            active_ = event->type() == QEvent::FocusIn && window_.isVisible();
        if (isUserInput(event->type()))
            lastInput_ = static_cast<QInputEvent*>(event)->timestamp();
        return QObject::eventFilter(watched, event);
    }

private:
    void hiding() {
        // A window hidden as its owner goes (hidden itself first) hands nothing back.
        if (!active_ || !to_ || !to_->isVisible() || !wanted_ || !wanted_())
            return;
#ifdef CORVALO_HAVE_XCB
        if (mayPassInputFocus(window_))
            passInputFocus(*to_, static_cast<quint32>(lastInput_));
#endif
    }

    QWidget& window_;
    QPointer<QWidget> to_;
    QPointer<QWindow> native_;
    std::function<bool()> wanted_;
    quint64 lastInput_ = 0;
    bool active_ = false;
};

} // namespace

void handFocusOnHiding(QWidget& window, QWidget& to, std::function<bool()> handBack) {
    auto* handover = static_cast<FocusHandover*>(window.findChild<QObject*>(
        QLatin1String(FocusHandover::kName), Qt::FindDirectChildrenOnly));
    if (!handover)
        handover = new FocusHandover(window, to);
    handover->watch(std::move(handBack));
}

} // namespace corvalo
