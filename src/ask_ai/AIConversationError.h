#pragma once

#include "platform/core/AppError.h"

// The backend refused an Ask AI operation; the text is shown as it is (the
// backend's own message, or a local text for a refused deletion).
class AIConversationError : public AppError {
public:
    explicit AIConversationError(QString message);

    const QString &message() const { return m_message; }
    QString localizedDescription() const override { return m_message; }

private:
    QString m_message;
};
