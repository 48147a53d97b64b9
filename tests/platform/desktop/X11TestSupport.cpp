/*
 * Sends fake key and button events to the X server through XTest, and sets or deletes the
 * active-window property on its root window. One connection, opened in the constructor and closed
 * in the destructor, serves every method. The sending methods use it without testing it, so
 * x11SkipReason has to return its empty answer before they are called.
 */
#include "X11TestSupport.h"

#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/X11Keymap.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

X11Injector::X11Injector() {
    if (!DesktopSession::isX11()) {
        return;
    }
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when connecting fails, so the error has to be asked for.
    // The pointer stays set on this path, and the destructor releases it.
    if (xcb_connection_has_error(m_connection)) {
        return;
    }
    // This reply belongs to the connection's own cache and must not be freed, unlike the one in
    // internAtom.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_test_id);
    m_usable = extension && extension->present;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

X11Injector::~X11Injector() {
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

int X11Injector::keyCode(quint32 keysym) const {
    X11Keymap keymap;
    // The keymap is loaded again for each call, so nothing is kept from an earlier one; 0 means
    // that loading failed.
    return keymap.load(m_connection) ? keymap.keyCodeFor(keysym) : 0;
}

void X11Injector::key(quint32 keysym, bool press) {
    xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, quint8(keyCode(keysym)),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // XCB only queues the request; without the flush the event could stay in the client's buffer
    // while a test waits for it.
    xcb_flush(m_connection);
}

void X11Injector::tap(quint32 keysym) {
    key(keysym, true);
    key(keysym, false);
}

void X11Injector::button(int button, bool press) {
    xcb_test_fake_input(m_connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, quint8(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
}

static xcb_atom_t internAtom(xcb_connection_t *connection, const char *name) {
    // The 0 asks the server to create the atom if nobody has yet, so a bare server without a
    // window manager still gives a usable one.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void X11Injector::setActiveWindow(quint32 window) {
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root,
                        internAtom(m_connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_flush(m_connection);
}

void X11Injector::removeActiveWindow() {
    xcb_delete_property(m_connection, m_root, internAtom(m_connection, "_NET_ACTIVE_WINDOW"));
    xcb_flush(m_connection);
}

const char *x11SkipReason(const X11Injector &injector) {
    if (!DesktopSession::isX11()) {
        return "No X11 session (Xvfb missing): X11 test skipped";
    }
    if (!injector.isUsable()) {
        return "The X server has no XTest extension: X11 test skipped";
    }
    return "";
}
