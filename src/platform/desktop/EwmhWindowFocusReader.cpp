/*
 * Finds the active X11 window and describes it from its window properties and its desktop entry.
 * One xcb connection, opened on first use and reopened after an error, serves both the blocking
 * property reads and the change events that a socket notifier hands to drain. activeWindow must
 * connect before the helpers run, since they use the connection, root window and atom cache
 * without checking them. Activations are thus reported only once activeWindow has connected.
 */
#include "EwmhWindowFocusReader.h"

#include "platform/desktop/DesktopSession.h"

#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <xcb/xcb.h>

#include <cstdlib>

EwmhWindowFocusReader::EwmhWindowFocusReader(QObject *parent) : QObject(parent) {}

EwmhWindowFocusReader::~EwmhWindowFocusReader() {
    // The notifier goes before the connection, because it watches the socket that xcb_disconnect
    // closes.
    delete m_notifier;
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

bool EwmhWindowFocusReader::connectIfNeeded() {
    if (m_connection && !xcb_connection_has_error(m_connection)) {
        return true;
    }
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        // Atom numbers belong to the server that issued them, so they are asked for again after a
        // reconnect.
        m_atoms.clear();
    }
    xcb_connection_t *connection = DesktopSession::connectToX11();
    if (!connection) {
        return false;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Asks the server to report property changes on the root window, where the active window is
    // published. Without the flush the request could stay in xcb's output buffer.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EwmhWindowFocusReader::drain);
    return true;
}

// Empties the event queue and reports at most one activation, however many changes were waiting.
// The queue must be emptied because the notifier wakes for new data on the socket, not for events
// xcb has already read.
void EwmhWindowFocusReader::drain() {
    if (!m_connection) {
        return;
    }
    const quint32 activeAtom = atom("_NET_ACTIVE_WINDOW");
    bool activated = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The mask removes the bit that marks events sent by another client: 0x9c becomes 0x1c, a
        // property notification.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            activated = activated || (notify->window == m_root && notify->atom == activeAtom);
        }
        std::free(event);
    }
    if (activated) {
        notifyActivation();
    }
}

// Looks up the number for a name, with one round trip to the server the first time. A failure is
// returned as XCB_ATOM_NONE but not cached, so a later call can succeed.
quint32 EwmhWindowFocusReader::atom(const char *name) {
    const QByteArray key(name);
    if (auto it = m_atoms.constFind(key); it != m_atoms.constEnd()) {
        return *it;
    }
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(key.size()), key.constData()), nullptr);
    const quint32 value = reply ? quint32(reply->atom) : quint32(XCB_ATOM_NONE);
    std::free(reply);
    if (value != XCB_ATOM_NONE) {
        m_atoms.insert(key, value);
    }
    return value;
}

// Reads a property of the given type. If it exists with another type, the server returns no data,
// so exists is true while the value is empty.
QByteArray EwmhWindowFocusReader::property(quint32 window, quint32 name, quint32 type, bool *exists) {
    if (exists) {
        *exists = false;
    }
    if (name == XCB_ATOM_NONE) {
        return {};
    }
    // The length counts units of four bytes, so at most 4096 bytes are read and a longer value is
    // cut.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr);
    if (!reply) {
        return {};
    }
    QByteArray value;
    if (reply->type != XCB_ATOM_NONE) {
        if (exists) {
            *exists = true;
        }
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return value;
}

quint32 EwmhWindowFocusReader::focusedWindow() {
    bool published = false;
    const QByteArray active = property(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, &published);
    // A published value of 0 means that no window is active, so it is returned as it is and the
    // input focus is not consulted.
    if (published) {
        return active.size() >= 4 ? *reinterpret_cast<const quint32 *>(active.constData()) : 0;
    }
    // No window manager publishes the active window: take the X input focus
    // and climb to the top-level window that carries WM_CLASS.
    xcb_get_input_focus_reply_t *focus =
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    quint32 window = focus ? focus->focus : 0;
    std::free(focus);
    // Focus values 0 and 1 mean none and pointer root, not windows. The climb ends at the root
    // window or after 16 levels, and a failed query sets the window to 0, which ends it too.
    for (int depth = 0; depth < 16 && window > XCB_INPUT_FOCUS_POINTER_ROOT && window != m_root; ++depth) {
        bool hasClass = false;
        property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, &hasClass);
        if (hasClass) {
            return window;
        }
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        window = tree ? tree->parent : 0;
        std::free(tree);
    }
    return 0;
}

std::optional<ActiveWindow> EwmhWindowFocusReader::activeWindow() {
    if (!connectIfNeeded()) {
        return std::nullopt;
    }
    const quint32 window = focusedWindow();
    if (window == 0) {
        return std::nullopt;
    }
    ActiveWindow result;
    result.window = window;

    const QByteArray pid = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (pid.size() >= 4) {
        result.pid = *reinterpret_cast<const qint32 *>(pid.constData());
    }
    // WM_CLASS holds two strings, each ended by a zero byte: "editor\0Editor\0" splits into the
    // instance "editor", the class "Editor" and an empty rest. value gives an empty array for a
    // part that is not there.
    const QList<QByteArray> wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    result.wmClassInstance =
        wmClass.value(0).isEmpty() ? QString() : QString::fromLocal8Bit(wmClass.value(0));
    result.wmClassClass = wmClass.value(1).isEmpty() ? QString() : QString::fromLocal8Bit(wmClass.value(1));

    const quint32 utf8 = atom("UTF8_STRING");
    // The first property that has a value wins.
    for (const char *name : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        const QByteArray id = property(window, atom(name), utf8);
        if (!id.isEmpty()) {
            result.desktopFileId = QString::fromUtf8(id).remove(QLatin1String(".desktop"));
            break;
        }
    }

    // The most specific id comes first, and the icon is taken from the same entry as the name. The
    // lower-case class helps where file names are case-sensitive: class "Editor" finds
    // editor.desktop.
    for (const QString &candidate :
         {result.desktopFileId, result.wmClassInstance, result.wmClassClass, result.wmClassClass.toLower()}) {
        if (!candidate.isEmpty()) {
            result.appName = desktopEntryName(candidate);
            if (!result.appName.isEmpty()) {
                result.iconName = desktopEntryValue(candidate, QStringLiteral("Icon"));
                break;
            }
        }
    }
    // Without a desktop entry the class serves as the name, and no icon is set.
    if (result.appName.isEmpty()) {
        result.appName = result.wmClassClass;
    }
    // Events that arrived while waiting for the replies above sit in xcb's
    // queue without waking the notifier.
    QMetaObject::invokeMethod(this, &EwmhWindowFocusReader::drain, Qt::QueuedConnection);
    return result;
}

QString EwmhWindowFocusReader::desktopEntryName(const QString &desktopId) {
    return desktopEntryValue(desktopId, QStringLiteral("Name"));
}

QString EwmhWindowFocusReader::desktopEntryValue(const QString &desktopId, const QString &key) {
    QString fileName = desktopId;
    // An id with a slash is refused, so that only plain file names are looked up in the
    // application folders.
    if (fileName.contains(QLatin1Char('/')) || fileName.isEmpty()) {
        return {};
    }
    if (!fileName.endsWith(QLatin1String(".desktop"))) {
        fileName += QLatin1String(".desktop");
    }
    QFile file(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, fileName));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // With the equals sign in the prefix, "Name=" does not match translated lines such as
    // "Name[de]=".
    const QString prefix = key + QLatin1Char('=');
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches reading on or off, so a Name in a "[Desktop Action new]"
            // group is passed over.
            inEntry = line == QLatin1String("[Desktop Entry]");
        } else if (inEntry && line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed();
        }
    }
    return {};
}
