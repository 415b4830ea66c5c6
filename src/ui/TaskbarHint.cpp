#include "ui/TaskbarHint.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef CORVALO_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#endif

namespace corvalo {

#ifdef CORVALO_HAVE_XCB
namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const auto length = static_cast<uint16_t>(std::strlen(name));
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    std::free(reply);
    return atom;
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window,
                                 xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

// Takes the window out of the group Qt puts every window of the program in (the window group
// of WM_HINTS). A window manager treats a utility window of a group as transient for the whole
// group, and keeps it in the layer of the group's highest window: above every other program
// while the main window stays on top. Qt reads the hints back before it changes them, so the
// window stays out of the group.
void leaveWindowGroup(xcb_connection_t* connection, xcb_window_t window) {
    constexpr uint32_t kWindowGroupHint = 1U << 6;
    constexpr int kGroupField = 8;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
        nullptr);
    if (reply && reply->type == XCB_ATOM_WM_HINTS && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4 * (kGroupField + 1)) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::vector<uint32_t> hints(data, data + kGroupField + 1);
        if (hints[0] & kWindowGroupHint) {
            hints[0] &= ~kWindowGroupHint;
            hints[kGroupField] = 0;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                                XCB_ATOM_WM_HINTS, 32, static_cast<uint32_t>(hints.size()),
                                hints.data());
        }
    }
    std::free(reply);
}

} // namespace
#endif

#ifdef CORVALO_HAVE_XCB
namespace {

// The X connection and the window's id, for a window created on X11; none elsewhere (other
// platforms may offer the interface too, the offscreen one does, with no connection).
std::pair<xcb_connection_t*, xcb_window_t> x11Window(const QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        !window.testAttribute(Qt::WA_WState_Created))
        return {nullptr, 0};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    return {id != 0 ? connection : nullptr, id};
}

} // namespace
#endif

bool requestSkipTaskbar(QWidget& window) {
#ifdef CORVALO_HAVE_XCB
    const auto [connection, id] = x11Window(window);
    if (!connection)
        return false;
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return false;

    std::vector<xcb_atom_t> atoms = atomList(connection, id, state);
    if (std::find(atoms.begin(), atoms.end(), skipTaskbar) == atoms.end()) {
        atoms.push_back(skipTaskbar);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
        xcb_flush(connection);
    }
    return true;
#else
    (void)window;
    return false;
#endif
}

bool requestUtilityWindowType(QWidget& window) {
#ifdef CORVALO_HAVE_XCB
    const auto [connection, id] = x11Window(window);
    if (!connection)
        return false;
    const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t utility = internAtom(connection, "_NET_WM_WINDOW_TYPE_UTILITY");
    if (type == XCB_ATOM_NONE || utility == XCB_ATOM_NONE)
        return false;
    if (atomList(connection, id, type) != std::vector<xcb_atom_t>{utility}) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1,
                            &utility);
    }
    leaveWindowGroup(connection, id);
    xcb_flush(connection);
    return true;
#else
    (void)window;
    return false;
#endif
}

} // namespace corvalo
