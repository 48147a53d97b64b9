#pragma once

#include <QCoroTask>
#include <QString>

// Checks that the person at the keyboard is the device's owner: the signed-in
// desktop user's own login password. Never throws: a wrong password, an
// unavailable check or any failure is the answer false.
class OwnerAuthenticator {
public:
    virtual ~OwnerAuthenticator() = default;

    virtual QCoro::Task<bool> verifyPassword(QString password) = 0;
};
