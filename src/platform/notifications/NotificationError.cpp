/*
 * Turns each kind of failure into a sentence for the user; the detail text appears for invalid
 * input only, while for the other kinds it stays unseen.
 */
#include "platform/notifications/NotificationError.h"

NotificationError::NotificationError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

QString NotificationError::localizedDescription() const {
    switch (m_kind) {
    case Kind::NotStored:
        return QStringLiteral("The reminder couldn’t be saved.");
    case Kind::NeverFires:
        return QStringLiteral("The reminder’s time has passed.");
    case Kind::InvalidInput:
        break;
    }
    return QStringLiteral("The reminder is not valid: ") + m_detail;
}
