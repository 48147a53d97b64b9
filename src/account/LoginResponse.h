#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// The "data" of a sign-in answer.
struct LoginResponseData {
    QString token;                          // "token"
    qint64 userID = 0;                      // "user_id"
    QString name;                           // "name"
    QString email;                          // "email"
    std::optional<bool> isNotesExist;       // "is_notes_exist"
    std::optional<QString> signedOutDevice; // "signed_out_device"

    static LoginResponseData fromJson(const QJsonValue &value);
};

// The whole answer of "auth/web/token" (its own record, not the shared envelope).
struct LoginResponse {
    qint64 statusCode = 0;                    // "status_code"
    bool success = false;                     // "success"
    QString message;                          // "message"
    std::optional<LoginResponseData> data;    // "data": missing or null is absent
    QStringList errors;                       // "errors"

    // Throws JsonError on the first member that does not fit.
    static LoginResponse fromJson(const QJsonValue &value);
};
