/*
 * Gathers three motion settings from the settings portal and reports when their combined answer
 * changes. The constructor subscribes to SettingChanged and sends one read per setting; replies
 * and signals both go through store(), which fills the matching field of m_settings. Replies may
 * come in any order, because the answer is worked out afresh from the fields known so far.
 */
#include "PortalReducedMotionSource.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Ties a portal key to the MotionSettings field that holds its value. The pointer to member lets
// store() handle the settings in one loop, so a further key needs a row in motionSettings() and a
// field that reduce() looks at.
struct Setting {
    QString group;
    QString key;
    std::optional<QVariant> MotionSettings::*field;
};

const QList<Setting> &motionSettings() {
    static const QList<Setting> settings{
        {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion"),
         &MotionSettings::reducedMotion},
        {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
         &MotionSettings::enableAnimations},
        {QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"),
         &MotionSettings::animationDurationFactor},
    };
    return settings;
}

// Read() wraps the value in one more variant than the signal does; unwrap all layers.
QVariant plainValue(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}
} // namespace

PortalReducedMotionSource::PortalReducedMotionSource(QDBusConnection bus, QObject *parent)
    : ReducedMotionSource(parent), m_bus(std::move(bus)) {
    // Without a bus no request is sent, and the answer stays empty for the life of the object.
    if (!m_bus.isConnected()) {
        return;
    }
    // The slot's parameter types are looked up by name: make sure QDBusVariant is known.
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    for (const Setting &setting : motionSettings()) {
        request(setting.group, setting.key);
    }
}

void PortalReducedMotionSource::request(const QString &group, const QString &key) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The reply carries a value but not its name, so group and key are captured by copy to tell
    // the pending reads apart.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *done;
                // A portal without the key answers with an error: it stays unknown.
                if (!reply.isError()) {
                    store(group, key, reply.argumentAt<0>().variant());
                }
            });
}

void PortalReducedMotionSource::onSettingChanged(const QString &group, const QString &key,
                                                 const QDBusVariant &value) {
    store(group, key, value.variant());
}

void PortalReducedMotionSource::store(const QString &group, const QString &key, const QVariant &value) {
    for (const Setting &setting : motionSettings()) {
        // The signal also reports settings that are not in the list; those fall through the loop
        // without effect.
        if (setting.group != group || setting.key != key) {
            continue;
        }
        // The answer is compared before and after, not the raw value: an animation factor going
        // from 1 to 0.5 is stored but emits nothing, while going from 1 to 0 does, unless another
        // setting already asks for less motion.
        const std::optional<bool> before = m_settings.reduce();
        m_settings.*setting.field = plainValue(value);
        if (m_settings.reduce() != before) {
            Q_EMIT changed();
        }
        return;
    }
}
