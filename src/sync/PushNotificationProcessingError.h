#pragma once

#include "platform/core/AppError.h"

#include <QString>

// Why a remote notification's user information names no known kind.
// Carries no message of its own (never shown to the user).
class PushNotificationProcessingError : public AppError {
public:
    enum class Kind {
        unknownType, // "notification_type" holds a text that is none of the kinds
        missingType, // "notification_type" is missing or not a text
    };

    static PushNotificationProcessingError unknownType(QString found);
    static PushNotificationProcessingError missingType();

    Kind kind() const { return m_kind; }
    // The text found under "notification_type" (unknownType only).
    const QString &foundType() const { return m_foundType; }
    const char *what() const noexcept override;

private:
    PushNotificationProcessingError(Kind kind, QString found);

    Kind m_kind;
    QString m_foundType;
};
