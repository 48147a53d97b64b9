/*
 * Asks the settings portal for the desktop's color scheme once at construction, then listens for
 * changes. The reply and the signal both end in store(), which unwraps the value, turns it into a
 * DesktopColorScheme and emits changed() when the result differs from the one held. Until a first
 * value arrives, m_scheme is empty.
 */
#include "PortalColorSchemeSource.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// Read() wraps the value in one more variant than the signal does; unwrap all layers.
QVariant unwrap(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}
} // namespace

PortalColorSchemeSource::PortalColorSchemeSource(QDBusConnection bus, QObject *parent)
    : ColorSchemeSource(parent), m_bus(std::move(bus)) {
    if (!m_bus.isConnected()) {
        return;
    }
    // The slot's parameter types are looked up by name: make sure QDBusVariant is known.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before the first read goes out, so a change made while that read is pending still
    // arrives.
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    request();
}

void PortalColorSchemeSource::request() {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        // The watcher is released on success and on error alike; an error leaves m_scheme as it
        // was.
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        if (!reply.isError()) {
            store(reply.argumentAt<0>().variant());
        }
    });
}

void PortalColorSchemeSource::onSettingChanged(const QString &changedGroup, const QString &changedKey,
                                               const QDBusVariant &value) {
    if (changedGroup == group && changedKey == key) {
        store(value.variant());
    }
}

void PortalColorSchemeSource::store(const QVariant &value) {
    const QVariant plain = unwrap(value);
    bool ok = false;
    const uint number = plain.toUInt(&ok);
    // A value that cannot be read as a number counts as NoPreference, not as unknown.
    const auto scheme = ok ? fromSetting(number) : DesktopColorScheme::NoPreference;
    // An empty m_scheme differs from every scheme, so the first value stored emits changed() even
    // when it is NoPreference.
    if (m_scheme == scheme) {
        return;
    }
    m_scheme = scheme;
    Q_EMIT changed();
}
