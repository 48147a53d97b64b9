#pragma once

#include "platform/owner_auth/OwnerAuthenticator.h"

#include <QString>

// Checks the password of the user running the app through PAM ("auth" and
// "account" of one service). The check runs on a worker thread, since PAM
// modules may pause after a failure. Nothing about the password is logged.
class PamOwnerAuthenticator : public OwnerAuthenticator {
public:
    // The service's file in /etc/pam.d; without one PAM applies "other".
    static inline const QString defaultService = QStringLiteral("corvane");

    struct Options {
        QString service = defaultService;
        QString userName;  // empty: the user running the process
        QString configDir; // empty: the system's PAM configuration
    };

    PamOwnerAuthenticator();
    explicit PamOwnerAuthenticator(Options options);

    QCoro::Task<bool> verifyPassword(QString password) override;

    // The same check on the calling thread (blocks for as long as PAM takes).
    static bool check(const Options &options, QByteArray password);
    // Login name of the process's real user; empty when it has none.
    static QString currentUserName();

private:
    Options m_options;
};
