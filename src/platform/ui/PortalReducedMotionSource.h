#pragma once

#include "ReducedMotionSource.h"

#include <QDBusConnection>
#include <QDBusVariant>

// Reads the reduced-motion settings (see MotionSettings) from the desktop's
// settings portal on the session bus, asynchronously, and follows its
// SettingChanged signal. A key the portal does not have stays unknown;
// without a portal the answer stays empty.
class PortalReducedMotionSource : public ReducedMotionSource {
    Q_OBJECT
public:
    explicit PortalReducedMotionSource(QDBusConnection bus = QDBusConnection::sessionBus(),
                                       QObject *parent = nullptr);
    std::optional<bool> reduceMotion() const override { return m_settings.reduce(); }

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void request(const QString &group, const QString &key);
    void store(const QString &group, const QString &key, const QVariant &value);

    QDBusConnection m_bus;
    MotionSettings m_settings;
};
