#pragma once

#include "ColorSchemeSource.h"

#include <QDBusConnection>
#include <QDBusVariant>

// Reads "color-scheme" of "org.freedesktop.appearance" from the desktop's
// settings portal on the session bus, asynchronously, and follows its
// SettingChanged signal. Without a portal the answer stays empty.
class PortalColorSchemeSource : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PortalColorSchemeSource(QDBusConnection bus = QDBusConnection::sessionBus(),
                                     QObject *parent = nullptr);
    std::optional<DesktopColorScheme> current() const override { return m_scheme; }

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void request();
    void store(const QVariant &value);

    QDBusConnection m_bus;
    std::optional<DesktopColorScheme> m_scheme;
};
