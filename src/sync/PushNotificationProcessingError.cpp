/*
 * Implements an error with two kinds, built through the named factories because the constructor is
 * private. Only unknownType keeps the text it found, and what() returns string literals, so it
 * allocates nothing and can be noexcept.
 */
#include "sync/PushNotificationProcessingError.h"

PushNotificationProcessingError::PushNotificationProcessingError(Kind kind, QString found)
    : m_kind(kind), m_foundType(std::move(found)) {}

PushNotificationProcessingError PushNotificationProcessingError::unknownType(QString found) {
    return PushNotificationProcessingError(Kind::unknownType, std::move(found));
}

PushNotificationProcessingError PushNotificationProcessingError::missingType() {
    return PushNotificationProcessingError(Kind::missingType, QString());
}

const char *PushNotificationProcessingError::what() const noexcept {
    return m_kind == Kind::unknownType ? "PushNotificationProcessingError.unknownType"
                                       : "PushNotificationProcessingError.missingType";
}
