/*
 * Checks how the motion settings of several desktops become one answer: reduce, don't reduce, or
 * unknown. A table first tests the rule in MotionSettings without a bus. The other tests then run
 * the source on a session bus, where a fake portal on its own connection answers the first reads
 * and announce() sends later changes. Fill the portal's settings, bring it up, and only then
 * create the source.
 */
#include "platform/ui/PortalReducedMotionSource.h"
#include "RunSync.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A settings portal holding the given settings ("group/key" → value). It
// answers Read as the desktop's portal does (the value wrapped in one more
// variant; a key it lacks is an error) and can emit SettingChanged.
class SettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by group and key joined with a slash, as in
    // "org.gnome.desktop.interface/enable-animations". It serves Read alone; announce() leaves it
    // as it was.
    QVariantMap settings;

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key) {
        const QString name = group + u'/' + key;
        if (!settings.contains(name)) {
            // Once an error reply has been sent, Qt ignores the slot's return value, so the empty
            // variant below never goes out. sendErrorReply comes from QDBusContext and works only
            // inside a call that arrived over D-Bus.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(settings.value(name))));
    }
};

// Broadcasts one changed setting with its value in a single variant, unlike Read's two. The
// portal's map is not updated, so a source that answered the signal by reading again would get the
// old value.
void announce(QDBusConnection &bus, const QString &group, const QString &key, const QVariant &value) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    bus.send(signal);
}

// Setting groups, used both as the first half of a map key and as the group argument of a signal.
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");

// The portal on its own connection, as it would be in its own process.
struct PortalConnection {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-motion-portal"));
    SettingsPortal portal;
    // Exports the object before claiming the name, so a client that finds the name can call Read.
    // False means one of the two steps failed; if the export fails, the name is not requested.
    bool up() {
        return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // Undone in reverse: the name goes first, so that it never points at a missing object. Later
    // tests depend on this, either to claim the same name again or to find no portal at all.
    ~PortalConnection() {
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-motion-portal"));
    }
};

} // namespace

// One setting asking for less motion is enough for true, whatever the others say. With none asking
// but at least one present the answer is false, and with none present it stays unknown.
TEST(MotionSettings, AnySettingThatAsksForLessMotionWins) {
    struct Case {
        const char *name;
        // An empty optional means the desktop has no such setting, which differs from a setting
        // that is present and asks for nothing.
        std::optional<QVariant> reducedMotion, enableAnimations, factor;
        std::optional<bool> reduce;
    };
    // A factor of 0 means reduced, also when it comes as the text "0". Both 2.5 and the unreadable
    // "fast" give false rather than unknown, because the setting is present. In the last row
    // freedesktop's 0 states no preference, so GNOME's false decides and the result is true.
    const Case cases[] = {
        {"nothing known", {}, {}, {}, std::nullopt},
        {"freedesktop: reduced", QVariant(1u), {}, {}, true},
        {"freedesktop: no preference", QVariant(0u), {}, {}, false},
        {"GNOME: animations off", {}, QVariant(false), {}, true},
        {"GNOME: animations on", {}, QVariant(true), {}, false},
        {"KDE: factor 0", {}, {}, QVariant(0.0), true},
        {"KDE: factor as text", {}, {}, QVariant(QStringLiteral("0")), true},
        {"KDE: slower animations", {}, {}, QVariant(2.5), false},
        {"KDE: not a number", {}, {}, QVariant(QStringLiteral("fast")), false},
        {"GNOME on, KDE off", {}, QVariant(true), QVariant(0.0), true},
        {"freedesktop none, GNOME off", QVariant(0u), QVariant(false), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((MotionSettings{c.reducedMotion, c.enableAnimations, c.factor}.reduce()), c.reduce);
    }
}

TEST(PortalReducedMotionSource, ReadsTheDesktopsSettingsAndFollowsTheirChanges) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (dbus-run-session missing?)";
    }
    PortalConnection portalSide;
    // A GNOME desktop's portal: GNOME's key, not the freedesktop or KDE ones.
    portalSide.portal.settings.insert(gnome + QStringLiteral("/enable-animations"), false);
    ASSERT_TRUE(portalSide.up());

    // Created after the portal is up, so that its first reads find someone to answer them.
    PortalReducedMotionSource source(bus);
    EXPECT_FALSE(source.reduceMotion().has_value()); // asked asynchronously
    ASSERT_TRUE(waitUntil([&] { return source.reduceMotion().has_value(); }));
    // Comparing the optional with a plain bool also fails when it is empty, whereas testing the
    // optional itself would check only that a value is there.
    EXPECT_EQ(source.reduceMotion(), true);

    // Starts after the first answer, so the counts below cover the announced changes and not the
    // initial read.
    QSignalSpy changed(&source, &ReducedMotionSource::changed);
    announce(portalSide.bus, gnome, QStringLiteral("cursor-size"), 32); // another key: ignored
    announce(portalSide.bus, gnome, QStringLiteral("enable-animations"), true);
    // The count is awaited before the answer is read, since the signal is still crossing the bus
    // when announce() returns. Here GNOME's true turns the answer from true to false.
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source.reduceMotion(), false);
    // The freedesktop key, once the portal has it, asks for less again.
    announce(portalSide.bus, appearance, QStringLiteral("reduced-motion"), 1u);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 2; }));
    EXPECT_EQ(source.reduceMotion(), true);
    // Back to no preference: GNOME's animations are still on from the earlier signal, so the
    // answer returns to false.
    announce(portalSide.bus, appearance, QStringLiteral("reduced-motion"), 0u);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 3; }));
    EXPECT_EQ(source.reduceMotion(), false);
    // Three changes for four signals: true to false, to true, and to false again. The cursor-size
    // signal must add none.
    EXPECT_EQ(changed.count(), 3);
}

TEST(PortalReducedMotionSource, ReadsKdesAnimationFactor) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (dbus-run-session missing?)";
    }
    PortalConnection portalSide;
    // The portal has this one key, so reads of the others get the NotFound error, and those errors
    // must not keep the answer unknown.
    portalSide.portal.settings.insert(kde + QStringLiteral("/AnimationDurationFactor"), 0.0);
    ASSERT_TRUE(portalSide.up());
    PortalReducedMotionSource source(bus);
    ASSERT_TRUE(waitUntil([&] { return source.reduceMotion().has_value(); }));
    EXPECT_EQ(source.reduceMotion(), true);
    QSignalSpy changed(&source, &ReducedMotionSource::changed);
    // Any factor above zero still shows animations, so 1.0 has to turn the answer to false.
    announce(portalSide.bus, kde, QStringLiteral("AnimationDurationFactor"), 1.0);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source.reduceMotion(), false);
}

TEST(PortalReducedMotionSource, StaysEmptyWithoutAPortal) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (dbus-run-session missing?)";
    }
    // Fails rather than skips if a portal is present, including one left behind by an earlier
    // test.
    ASSERT_FALSE(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")));
    PortalReducedMotionSource source(bus);
    QSignalSpy changed(&source, &ReducedMotionSource::changed);
    // A round trip on the same connection: the source's failed reads have been answered by then.
    bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    // Runs the queued replies; with no change expected, there is no condition to poll for.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(source.reduceMotion().has_value());
}

#include "PortalReducedMotionSourceTest.moc"
