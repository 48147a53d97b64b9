/*
 * Reads window titles from an X11 server through xcb, with one deadline shared by all replies of a
 * call. trusted() looks up the atoms and the root window and checks that the window manager
 * announces _NET_CLIENT_LIST; titles() then reads the window list, asks for four properties of
 * each window, and matches by process id or class. Requests are sent in batches and flushed before
 * their replies are awaited, so a batch costs about one round trip. A missing reply is treated
 * like an empty property.
 */
#include "platform/windows/EwmhWindowTitles.h"

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Deadline = std::chrono::steady_clock::time_point;

// xcb allocates replies with malloc, so they must be released with free() and not with delete.
struct FreeDeleter {
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Owns one xcb connection for the length of a call. xcb_connect() returns an object even when it
// fails, so ok() must be asked before use, and the destructor disconnects in both cases.
class Connection {
public:
    explicit Connection(const QByteArray &display) {
        m_connection = xcb_connect(display.constData(), &m_screen);
    }
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return !xcb_connection_has_error(m_connection); }
    xcb_connection_t *get() const { return m_connection; }

    xcb_window_t root() const {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        // Steps to the screen that the display string names: ":0.1" sets m_screen to 1, so one
        // step is made. A number past the last screen gives XCB_WINDOW_NONE.
        for (int i = 0; i < m_screen && it.rem > 0; ++i) {
            xcb_screen_next(&it);
        }
        return it.rem > 0 ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
    }

    // The reply to request `sequence`, or none when it failed or the deadline passed.
    void *wait(unsigned int sequence, Deadline deadline) const {
        // Requests must be flushed before this is called, since polling for a reply doesn't send
        // them. The reply is looked for before the clock, so one that has already arrived is still
        // returned after the deadline.
        for (;;) {
            void *reply = nullptr;
            xcb_generic_error_t *error = nullptr;
            // A nonzero result means the request is finished. If it failed, `reply` is still null
            // and the caller sees that as no reply.
            if (xcb_poll_for_reply(m_connection, sequence, &reply, &error)) {
                std::free(error);
                return reply;
            }
            if (xcb_connection_has_error(m_connection)) {
                return nullptr;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Rounded down to whole milliseconds, so 0.9 ms left counts as passed.
            if (left.count() <= 0) {
                return nullptr;
            }
            // The result of poll() isn't needed: after data, a timeout or an interruption, the
            // loop checks everything again.
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, static_cast<int>(left.count()));
        }
    }

    Reply<xcb_get_property_reply_t> property(xcb_get_property_cookie_t cookie, Deadline deadline) const {
        return Reply<xcb_get_property_reply_t>(
            static_cast<xcb_get_property_reply_t *>(wait(cookie.sequence, deadline)));
    }

    xcb_get_property_cookie_t ask(xcb_window_t window, xcb_atom_t property) const {
        // The length is in 4-byte units, so up to 262144 bytes are read and a longer value is cut
        // there.
        return xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64 * 1024);
    }

private:
    xcb_connection_t *m_connection = nullptr;
    int m_screen = 0;
};

// These values index both atomNames and the atom arrays, so the order here and there must match;
// atomCount stays last because it sizes them.
enum AtomName {
    netSupported,
    netClientList,
    netClientListStacking,
    netWmPid,
    netWmName,
    utf8String,
    atomCount
};
constexpr std::array<const char *, atomCount> atomNames{
    "_NET_SUPPORTED", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_PID",    "_NET_WM_NAME",     "UTF8_STRING"};

std::optional<std::array<xcb_atom_t, atomCount>> internAtoms(const Connection &connection,
                                                             Deadline deadline) {
    std::array<xcb_intern_atom_cookie_t, atomCount> cookies{};
    for (int i = 0; i < atomCount; ++i) {
        // Sends all the requests before waiting for the first reply. A single name without a reply
        // makes the whole lookup fail.
        cookies[i] =
            xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(strlen(atomNames[i])), atomNames[i]);
    }
    xcb_flush(connection.get());
    std::array<xcb_atom_t, atomCount> atoms{};
    for (int i = 0; i < atomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(
            static_cast<xcb_intern_atom_reply_t *>(connection.wait(cookies[i].sequence, deadline)));
        if (!reply) {
            return std::nullopt;
        }
        atoms[i] = reply->atom;
    }
    return atoms;
}

template <typename T> std::vector<T> values32(const xcb_get_property_reply_t *reply) {
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto *data = static_cast<const T *>(xcb_get_property_value(reply));
    // xcb packs 32-bit items in 4 bytes each and gives the length in bytes: 12 bytes make 3
    // values. T must therefore be a 4-byte type.
    return std::vector<T>(data, data + xcb_get_property_value_length(reply) / 4);
}

QByteArray bytes(const xcb_get_property_reply_t *reply) {
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) {
        return {};
    }
    // The value has no terminating zero, so its length is passed along.
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                      xcb_get_property_value_length(reply));
}

struct Trusted {
    std::array<xcb_atom_t, atomCount> atoms;
    xcb_window_t root;
};

// The atoms and root when the window manager lists its clients; none otherwise.
std::optional<Trusted> trusted(const Connection &connection, Deadline deadline) {
    // Must come first: root() walks the setup data, which a failed connection doesn't have.
    if (!connection.ok()) {
        return std::nullopt;
    }
    const auto atoms = internAtoms(connection, deadline);
    const xcb_window_t root = connection.root();
    if (!atoms || root == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const auto cookie = connection.ask(root, (*atoms)[netSupported]);
    xcb_flush(connection.get());
    const auto supported = values32<xcb_atom_t>(connection.property(cookie, deadline).get());
    for (const xcb_atom_t atom : supported) {
        if (atom == (*atoms)[netClientList]) {
            return Trusted{*atoms, root};
        }
    }
    return std::nullopt;
}

} // namespace

EwmhWindowTitles::EwmhWindowTitles(QProcessEnvironment environment) : m_environment(std::move(environment)) {}

// Either variable is enough. DISPLAY can't decide this, because a Wayland session may set it too
// for X11 programs.
bool EwmhWindowTitles::isWaylandSession() const {
    return m_environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                   .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
           !m_environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool EwmhWindowTitles::isTrusted() const {
    const QByteArray display = m_environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    if (isWaylandSession() || display.isEmpty()) {
        return false;
    }
    const Connection connection(display);
    return trusted(connection, std::chrono::steady_clock::now() + std::chrono::milliseconds(250)).has_value();
}

std::optional<QStringList> EwmhWindowTitles::titles(qint64 pid, const QStringList &windowClasses,
                                                    std::chrono::milliseconds budget) const {
    // Fixed once, so the budget covers all replies together and not each one.
    const Deadline deadline = std::chrono::steady_clock::now() + budget;
    const QByteArray display = m_environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    if (isWaylandSession() || display.isEmpty()) {
        return std::nullopt;
    }
    const Connection connection(display);
    const auto trust = trusted(connection, deadline);
    if (!trust) {
        return std::nullopt;
    }
    const auto &atoms = trust->atoms;

    // Stacking order is bottom to top: reversed, the front-most window comes first.
    const auto stackingCookie = connection.ask(trust->root, atoms[netClientListStacking]);
    const auto listCookie = connection.ask(trust->root, atoms[netClientList]);
    xcb_flush(connection.get());
    auto stacking = values32<xcb_window_t>(connection.property(stackingCookie, deadline).get());
    const auto list = values32<xcb_window_t>(connection.property(listCookie, deadline).get());
    std::vector<xcb_window_t> windows(stacking.rbegin(), stacking.rend());
    // Without a stacking list, the client list is used in its own order.
    if (windows.empty()) {
        windows = list;
    }

    struct Asked {
        xcb_get_property_cookie_t pid, windowClass, netName, name;
    };
    std::vector<Asked> asked;
    asked.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        // Ten windows make forty requests here, all sent by the one flush below.
        asked.push_back({connection.ask(window, atoms[netWmPid]), connection.ask(window, XCB_ATOM_WM_CLASS),
                         connection.ask(window, atoms[netWmName]), connection.ask(window, XCB_ATOM_WM_NAME)});
    }
    xcb_flush(connection.get());

    QStringList byPid;
    QStringList byClass;
    for (const Asked &one : asked) {
        // Once the deadline has passed, replies that haven't arrived are null; a window without
        // process id and class then matches nothing and is skipped.
        const auto pidReply = connection.property(one.pid, deadline);
        const auto classReply = connection.property(one.windowClass, deadline);
        const auto netName = connection.property(one.netName, deadline);
        const auto name = connection.property(one.name, deadline);
        const auto pids = values32<uint32_t>(pidReply.get());
        const bool pidMatches = !pids.empty() && qint64(pids.front()) == pid;
        bool classMatches = false;
        // WM_CLASS holds zero-terminated strings: "app\0App\0" splits into "app", "App" and an
        // empty part. The empty part is skipped so that an empty entry in windowClasses can't
        // match it.
        for (const QByteArray &part : bytes(classReply.get()).split('\0')) {
            classMatches |=
                !part.isEmpty() && windowClasses.contains(QString::fromLatin1(part), Qt::CaseInsensitive);
        }
        if (!pidMatches && !classMatches) {
            continue;
        }
        std::optional<QString> title;
        // _NET_WM_NAME wins when it is proper UTF-8 text, even if empty. Otherwise WM_NAME is
        // used, read as Latin-1 unless its type says UTF-8.
        if (netName && netName->type == atoms[utf8String] && netName->format == 8) {
            title = QString::fromUtf8(bytes(netName.get()));
        } else if (name && name->format == 8 && name->type != XCB_ATOM_NONE) {
            title = name->type == atoms[utf8String] ? QString::fromUtf8(bytes(name.get()))
                                                    : QString::fromLatin1(bytes(name.get()));
        }
        // Only a title that couldn't be read is left out; an empty one is kept.
        if (!title) {
            continue;
        }
        (pidMatches ? byPid : byClass).append(*title);
    }
    // One title found by process id discards all those found by class. If windows match the id but
    // none of their titles can be read, the class matches are returned.
    return byPid.isEmpty() ? byClass : byPid;
}
