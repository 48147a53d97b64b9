/*
 * Runs the colour scheme source against a fake settings portal on a real session bus. The portal
 * sits on a second, named connection, so its replies and signals travel over the bus to the
 * source. The portal has to be up before the source is created, and results are polled because
 * they arrive through the event loop. A last test checks the source with no portal on the bus.
 */
#include "platform/ui/PortalColorSchemeSource.h"
#include "RunSync.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A settings portal that answers Read the way the desktop's portal does
// (the value wrapped in one more variant) and can emit SettingChanged.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Has to be set before the source sends its Read. The test expects 1 to become PreferDark and,
    // in a later signal, 2 to become PreferLight.
    uint scheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key) {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme")) {
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
        }
        return QDBusVariant(QVariant());
    }
};

// Broadcasts a change of color-scheme in the given group. The value is wrapped in one variant
// here, whereas Read's answer has two. Sending does not wait for delivery, so callers must poll
// for the effect.
void announce(QDBusConnection &bus, const QString &group, uint value) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << group << QStringLiteral("color-scheme") << QVariant::fromValue(QDBusVariant(value));
    bus.send(signal);
}

} // namespace

TEST(PortalColorSchemeSource, ReadsTheDesktopSchemeAndFollowsItsChanges) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (dbus-run-session missing?)";
    }
    // The portal lives on its own connection, as it would in its own process.
    struct PortalConnection {
        // A named connection is separate from sessionBus(), and the destructor has to use the same
        // name to drop it. This struct is declared before the portal object, so the portal is
        // destroyed first.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        ~PortalConnection() { QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal")); }
    } portalSide;
    FakePortal portal;
    portal.scheme = 1;
    // The object is exported before the name is claimed, so a client that sees the name can
    // already call Read.
    ASSERT_TRUE(portalSide.bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                              QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalSide.bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    PortalColorSchemeSource source(bus);
    EXPECT_FALSE(source.current().has_value()); // asked asynchronously
    ASSERT_TRUE(waitUntil([&] { return source.current().has_value(); }));
    EXPECT_EQ(source.current(), DesktopColorScheme::PreferDark);

    // Attached after the first answer has landed, so the step from empty to PreferDark is not
    // counted.
    QSignalSpy changed(&source, &ColorSchemeSource::changed);
    announce(portalSide.bus, QStringLiteral("org.gnome.desktop.interface"), 2); // another group: ignored
    announce(portalSide.bus, QStringLiteral("org.freedesktop.appearance"), 2);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source.current(), DesktopColorScheme::PreferLight);
    EXPECT_EQ(changed.count(), 1);
}

TEST(PortalColorSchemeSource, StaysEmptyWithoutAPortal) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (dbus-run-session missing?)";
    }
    // A portal on this bus would answer the Read and the test would prove nothing, so its absence
    // is a precondition.
    ASSERT_FALSE(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")));
    PortalColorSchemeSource source(bus);
    QSignalSpy changed(&source, &ColorSchemeSource::changed);
    // A round trip on the same connection: the source's failed Read has been answered by then.
    bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    // Nothing is expected to happen, so there is no condition to wait for; pending events are run
    // instead, to let the reply reach the source.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(source.current().has_value());
}

#include "PortalColorSchemeSourceTest.moc"
