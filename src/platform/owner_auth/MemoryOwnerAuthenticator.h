#pragma once

#include "platform/owner_auth/OwnerAuthenticator.h"

#include <QStringList>

// Test double: accepts exactly `password`; records every password tried.
class MemoryOwnerAuthenticator : public OwnerAuthenticator {
public:
    explicit MemoryOwnerAuthenticator(QString password = QString()) : m_password(std::move(password)) {}

    QCoro::Task<bool> verifyPassword(QString password) override;

    void setPassword(const QString &password) { m_password = password; }
    // Answer false to everything, as when PAM is not available.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    const QStringList &attempts() const { return m_attempts; }

private:
    QString m_password;
    bool m_unavailable = false;
    QStringList m_attempts;
};
