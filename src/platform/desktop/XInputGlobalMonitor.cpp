/*
 * Turns XInput raw events into the app's input events. open() builds a connection and a socket
 * notifier, drain() empties the event queue, and dispatch() sorts events into rawKey() and
 * rawButton(), which deliver to the handler. The set of pressed keycodes is the shared state:
 * autorepeat detection and the modifier word both come from it. It starts empty with each
 * connection, so a key already held at that moment is unknown until it is pressed again.
 */
#include "XInputGlobalMonitor.h"

#include "platform/core/Log.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/OwnEventWindow.h"

#include <QSocketNotifier>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

const QString kTag = QStringLiteral("Dictation Shortcut");

// Widened before multiplying, since 5000 ms is already 5,000,000,000 ns and exceeds 32 bits. The
// server's millisecond counter wraps after about 49.7 days, and these timestamps wrap with it.
qint64 toNanoseconds(quint32 serverTimeMs) {
    return qint64(serverTimeMs) * 1'000'000;
}

} // namespace

XInputGlobalMonitor::XInputGlobalMonitor(OwnEventWindow *ownEvents, QObject *parent)
    : QObject(parent), m_ownEvents(ownEvents) {}

XInputGlobalMonitor::~XInputGlobalMonitor() {
    close();
}

bool XInputGlobalMonitor::install() {
    if (m_connection) {
        return true;
    }
    return open();
}

void XInputGlobalMonitor::stop() {
    close();
}

void XInputGlobalMonitor::reenable() {
    // open() overwrites the connection and notifier members, so the old ones have to go first. If
    // reopening fails, the monitor is left uninstalled.
    close();
    if (!open()) {
        Log::tagged(QStringLiteral("⚠️"), kTag,
                    QStringLiteral("Could not re-establish the input monitor"));
    }
}

bool XInputGlobalMonitor::open() {
    xcb_connection_t *connection = DesktopSession::connectToX11();
    if (!connection) {
        return false;
    }
    // This reply is owned by xcb's cache for the connection: it is not freed here and must not be
    // used after a disconnect.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_input_id);
    bool usable = extension && extension->present;
    if (usable) {
        xcb_input_xi_query_version_reply_t *version = xcb_input_xi_query_version_reply(
            connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
        // 2.0 is refused; 2.1, 2.2 and any 3.x pass.
        usable = version &&
                 (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
        std::free(version);
    }
    if (!usable || !m_keymap.load(connection)) {
        xcb_disconnect(connection);
        return false;
    }

    // The request expects the mask words directly behind their header, so the struct keeps both
    // adjacent and `&selection.head` covers them. The 1 is the mask length in 32-bit words.
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The checked form waits for the server's verdict, so a refused selection makes install()
    // return false instead of surfacing later as an error event.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_input_xi_select_events_checked(connection, root, 1, &selection.head));
    if (error) {
        std::free(error);
        xcb_disconnect(connection);
        return false;
    }

    // Members are set only after every step has succeeded; the failure paths above have just the
    // local connection to close.
    m_connection = connection;
    m_inputOpcode = extension->major_opcode;
    m_pressed.reset();
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XInputGlobalMonitor::drain);
    // The round trips above may already have pulled events into xcb's queue, and the notifier does
    // not fire for those. The handler can therefore run before install() returns.
    drain();
    return true;
}

void XInputGlobalMonitor::close() {
    // The notifier watches the connection's descriptor, so it goes before xcb_disconnect() closes
    // that.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    m_pressed.reset();
}

void XInputGlobalMonitor::drain() {
    // Tested again on each round, because a handler reached through dispatch() may call stop() and
    // close the connection.
    while (m_connection) {
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event) {
            break;
        }
        dispatch(event);
        std::free(event);
    }
    // xcb_poll_for_event() returns null for an empty queue and for a broken connection alike; this
    // tells them apart.
    if (m_connection && xcb_connection_has_error(m_connection)) {
        Log::tagged(QStringLiteral("⚠️"), kTag, QStringLiteral("Input monitor connection lost"));
        // Closed before delivering, so isInstalled() is already false in the handler, and
        // reenable() can be called from there. Nothing reconnects unless it is called.
        close();
        InputEvent lost;
        lost.type = InputEvent::Type::TapDisabled;
        deliver(lost);
    }
}

void XInputGlobalMonitor::dispatch(void *raw) {
    auto *event = static_cast<xcb_generic_event_t *>(raw);
    // The top bit only marks events sent by another client with SendEvent.
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        // Roles and Escape are looked up by keysym, so a changed layout needs a fresh table.
        m_keymap.load(m_connection);
        return;
    }
    if (type != XCB_GE_GENERIC) {
        return;
    }
    auto *generic = reinterpret_cast<xcb_ge_generic_event_t *>(event);
    // All extensions share the generic event type; the opcode picks out XInput's.
    if (generic->extension != m_inputOpcode) {
        return;
    }
    switch (generic->event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        // Raw press and release events have the same layout, so one cast serves both.
        auto *key = reinterpret_cast<xcb_input_raw_key_press_event_t *>(event);
        rawKey(int(key->detail), generic->event_type == XCB_INPUT_RAW_KEY_PRESS, key->time);
        break;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS: {
        auto *button = reinterpret_cast<xcb_input_raw_button_press_event_t *>(event);
        rawButton(int(button->detail), button->time);
        break;
    }
    default:
        break;
    }
}

void XInputGlobalMonitor::rawKey(int keyCode, bool press, quint32 time) {
    // bitset::test() throws for positions outside its 256 bits.
    if (keyCode < 0 || keyCode >= int(m_pressed.size())) {
        return;
    }
    const Role role = roleOf(keyCode);
    InputEvent event;
    event.timestampNs = toNanoseconds(time);
    // The other modifiers report `Other` too and show only in the flags.
    event.keyCode = role == Role::RightControl ? InputKeyCode::Fn
                    : role == Role::RightAlt   ? InputKeyCode::RightOption
                                               : InputKeyCode::Other;

    // Asked before the pressed set is touched, so `flags` leaves out the synthetic modifiers. A
    // plain key's release also uses up its entry but is not delivered.
    if (m_ownEvents && m_ownEvents->consume(keyCode, press)) {
        // The app's own paste: reported with the marker, and the pressed set is left alone.
        if (role != Role::None) {
            event.type = InputEvent::Type::FlagsChanged;
        } else if (press) {
            event.type = InputEvent::Type::KeyDown;
        } else {
            return;
        }
        event.flags = flagsWord();
        event.ownEvent = true;
        deliver(event);
        return;
    }

    if (press) {
        if (m_pressed.test(keyCode)) {
            return; // autorepeat
        }
        m_pressed.set(keyCode);
    } else {
        // The press was never recorded, for example because the key was already down when
        // listening began.
        if (!m_pressed.test(keyCode)) {
            return;
        }
        m_pressed.reset(keyCode);
    }

    // The pressed set is already updated, so the flags show the state after this event: with Shift
    // held, pressing left Ctrl gives 0x20000 | 0x40000 = 0x60000, and releasing it gives 0x20000
    // again. Releases of plain keys end here without an event.
    if (role != Role::None) {
        event.type = InputEvent::Type::FlagsChanged;
        event.flags = flagsWord();
        deliver(event);
    } else if (press) {
        event.type = InputEvent::Type::KeyDown;
        event.flags = flagsWord();
        if (m_keymap.primaryKeysym(keyCode) == X11Keymap::Escape) {
            event.keyCode = InputKeyCode::Escape;
        }
        deliver(event);
    }
}

void XInputGlobalMonitor::rawButton(int button, quint32 time) {
    InputEvent event;
    event.timestampNs = toNanoseconds(time);
    event.flags = flagsWord();
    if (button == 1) {
        event.type = InputEvent::Type::LeftMouseDown;
    } else if (button == 3) {
        event.type = InputEvent::Type::RightMouseDown;
    } else if (button == 2 || button >= 8) {
        event.type = InputEvent::Type::OtherMouseDown;
    } else {
        return; // 4 to 7: the wheel
    }
    deliver(event);
}

// Judged by the first-column keysym, so a role follows the layout and not the physical key. Right
// Ctrl and right Alt get roles of their own because they set different flags from the left ones.
XInputGlobalMonitor::Role XInputGlobalMonitor::roleOf(int keyCode) const {
    switch (m_keymap.primaryKeysym(keyCode)) {
    case X11Keymap::ShiftL:
    case X11Keymap::ShiftR:
        return Role::Shift;
    case X11Keymap::ControlL:
        return Role::Control;
    case X11Keymap::ControlR:
        return Role::RightControl;
    case X11Keymap::AltL:
    case X11Keymap::MetaL:
    case X11Keymap::MetaR:
        return Role::Alt;
    case X11Keymap::AltR:
    case X11Keymap::IsoLevel3Shift:
        return Role::RightAlt;
    case X11Keymap::SuperL:
    case X11Keymap::SuperR:
        return Role::Super;
    default:
        return Role::None;
    }
}

// Rebuilt from the pressed set on each call instead of toggling bits: when both Shift keys are
// down and one is released, the other still sets the Shift bit. Roles are resolved with the
// current keymap, so a reload also affects keys being held.
quint64 XInputGlobalMonitor::flagsWord() const {
    quint64 flags = 0;
    for (int keyCode = 0; keyCode < int(m_pressed.size()); ++keyCode) {
        if (!m_pressed.test(keyCode)) {
            continue;
        }
        switch (roleOf(keyCode)) {
        case Role::Shift:
            flags |= InputFlags::Shift;
            break;
        case Role::Control:
            flags |= InputFlags::Control;
            break;
        case Role::Alt:
            flags |= InputFlags::Option;
            break;
        case Role::Super:
            flags |= InputFlags::Command;
            break;
        case Role::RightControl:
            flags |= InputFlags::Fn;
            break;
        case Role::RightAlt:
            // Gives 0x80040, against 0x80000 for left Alt. With both held, releasing the right one
            // drops only 0x40.
            flags |= InputFlags::Option | InputFlags::RightOptionDevice;
            break;
        case Role::None:
            break;
        }
    }
    return flags;
}
