/*
 * Checks EwmhWindowTitles on a real X server by playing the window manager's part. FakeDesktop
 * opens its own connection, creates windows that carry just the wanted properties and lists them
 * on the root window, where the reader looks for them. Each test creates windows first, publishes
 * them next and reads last. The root's properties live in the server and not in the fixture, so
 * the tests skip themselves unless they run on a private display.
 */
#include "platform/windows/EwmhWindowTitles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Plays the window manager on the private X server: creates windows with the
// given properties and publishes them in the root's EWMH client lists.
class FakeDesktop {
public:
    FakeDesktop() {
        connection = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for.
        // After a failure root stays XCB_WINDOW_NONE, and tests must check ok() before they create
        // anything.
        if (xcb_connection_has_error(connection)) {
            return;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~FakeDesktop() { xcb_disconnect(connection); }

    bool ok() const { return !xcb_connection_has_error(connection); }

    xcb_atom_t atom(const char *name) {
        // The 0 (only_if_exists) makes the server create a name it does not know yet. The reply is
        // malloc'ed and ours to free; on failure it is null, which free() accepts.
        auto *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }

    struct Window {
        // An unset optional leaves the property off the window altogether, which differs from
        // setting it to an empty value.
        std::optional<uint32_t> pid;
        std::optional<QByteArray> netName; // UTF-8
        std::optional<QByteArray> name;    // Latin-1
        QByteArray windowClass;            // "instance\0class\0"
    };

    xcb_window_t create(const Window &spec) {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (spec.pid) {
            set(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, &*spec.pid, 1);
        }
        if (spec.netName) {
            set(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, spec.netName->constData(),
                spec.netName->size());
        }
        if (spec.name) {
            set(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, spec.name->constData(), spec.name->size());
        }
        if (!spec.windowClass.isEmpty()) {
            set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, spec.windowClass.constData(),
                spec.windowClass.size());
        }
        return window;
    }

    void publish(const std::vector<xcb_window_t> &clients, const std::vector<xcb_window_t> &stacking) {
        const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
        set(root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, &clientList, 1);
        set(root, clientList, XCB_ATOM_WINDOW, 32, clients.data(), clients.size());
        // Removing the property, not writing an empty one, also clears the list that an earlier
        // publish() left on the root.
        if (stacking.empty()) {
            xcb_delete_property(connection, root, atom("_NET_CLIENT_LIST_STACKING"));
        } else {
            set(root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 32, stacking.data(),
                stacking.size());
        }
        sync();
    }

    // The client lists stay on the root, so a reader that gives up afterwards does so because of
    // the missing _NET_SUPPORTED, not for want of windows.
    void withdrawSupport() {
        xcb_delete_property(connection, root, atom("_NET_SUPPORTED"));
        sync();
    }

private:
    // The count is in items of `format` bits, not in bytes: 1 for a 32-bit pid, 28 for a class
    // text of 28 bytes.
    void set(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, const void *data,
             qsizetype count) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, format,
                            static_cast<uint32_t>(count), data);
    }
    // Requests are buffered and handled in order, so waiting for any reply proves that the server
    // has carried out the earlier ones. Without it another connection could still read the old
    // properties.
    void sync() { free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
};

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// itself. Both variables are required, so a desktop's ordinary DISPLAY alone does not let the
// tests overwrite its root properties.
#define REQUIRE_PRIVATE_X11()                                                                                \
    do {                                                                                                     \
        if (!qEnvironmentVariableIsSet("CORVANE_TEST_X11") || qgetenv("DISPLAY").isEmpty()) {                \
            GTEST_SKIP() << "No private X server: "                                                          \
                         << (qEnvironmentVariableIsSet("CORVANE_X11_UNAVAILABLE")                            \
                                 ? qgetenv("CORVANE_X11_UNAVAILABLE").toStdString()                          \
                                 : std::string("not run under with-xvfb.sh"));                               \
        }                                                                                                    \
    } while (false)

} // namespace

TEST(EwmhWindowTitlesX11, ReadsTheTitlesOfOneProcessFrontMostFirst) {
    REQUIRE_PRIVATE_X11();
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.ok());
    const uint32_t pid = 4242;
    const auto meet =
        desktop.create({pid, QByteArray("Meet \u2013 Standup \u2713"), QByteArray("ignored"), {}});
    const auto inbox = desktop.create({pid, std::nullopt, QByteArray("Inbox \xe9t\xe9"), {}});
    const auto untitled = desktop.create({pid, std::nullopt, std::nullopt, {}});
    // The length is given because the text holds NULs: 13 + 1 + 13 + 1 = 28 bytes. Without it
    // QByteArray would stop after the instance name.
    const auto sandboxed = desktop.create(
        {2, QByteArray("Sandboxed huddle"), std::nullopt, QByteArray("google-chrome\0Google-chrome\0", 28)});
    const auto other = desktop.create({77, QByteArray("Someone else"), std::nullopt, {}});
    // Stacking runs from bottom to top, so front-most first is its reverse: inbox, sandboxed,
    // untitled, meet, other. Of these, pid 4242 has inbox, untitled and meet, and the one without
    // a title drops out.
    desktop.publish({meet, inbox, untitled, sandboxed, other}, {other, meet, untitled, sandboxed, inbox});

    const EwmhWindowTitles windows;
    EXPECT_TRUE(windows.isTrusted());
    const QStringList byPid{QStringLiteral("Inbox \u00e9t\u00e9"),
                            QStringLiteral("Meet \u2013 Standup \u2713")};
    EXPECT_EQ(windows.titles(pid), byPid);
    // The pid wins over the class; the class serves when no window names the pid.
    EXPECT_EQ(windows.titles(pid, {QStringLiteral("Google-Chrome")}), byPid);
    EXPECT_EQ(windows.titles(9999, {QStringLiteral("google-chrome")}),
              QStringList{QStringLiteral("Sandboxed huddle")});
    // An empty list means the desktop could be read and nothing matched; std::nullopt is kept for
    // a desktop that cannot be read.
    EXPECT_EQ(windows.titles(9999), QStringList());

    // Without a stacking list, the client list's order.
    desktop.publish({meet, inbox}, {});
    EXPECT_EQ(windows.titles(pid), (QStringList{QStringLiteral("Meet \u2013 Standup \u2713"),
                                                QStringLiteral("Inbox \u00e9t\u00e9")}));
}

TEST(EwmhWindowTitlesX11, UntrustedWithoutAClientListOrOnWayland) {
    REQUIRE_PRIVATE_X11();
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.ok());
    const auto window = desktop.create({4242, QByteArray("Zoom Meeting"), std::nullopt, {}});
    desktop.publish({window}, {window});
    // Shows that this desktop is readable as it stands, so the refusals below come from the one
    // thing each of them changes.
    ASSERT_EQ(EwmhWindowTitles().titles(4242), QStringList{QStringLiteral("Zoom Meeting")});

    QProcessEnvironment wayland = QProcessEnvironment::systemEnvironment();
    wayland.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    EXPECT_FALSE(EwmhWindowTitles(wayland).isTrusted());
    EXPECT_EQ(EwmhWindowTitles(wayland).titles(4242), std::nullopt);

    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    EXPECT_EQ(EwmhWindowTitles(noDisplay).titles(4242), std::nullopt);

    desktop.withdrawSupport();
    EXPECT_FALSE(EwmhWindowTitles().isTrusted());
    EXPECT_EQ(EwmhWindowTitles().titles(4242), std::nullopt);
}
