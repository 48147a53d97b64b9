#pragma once

#include "platform/core/AppError.h"

// A request that could not be kept or shown.
class NotificationError : public AppError {
public:
    enum class Kind {
        NotStored,    // the pending list could not be written
        NeverFires,   // the trigger matches no future moment
        InvalidInput, // an empty identifier or a non-positive interval
    };

    explicit NotificationError(Kind kind, QString detail = {});
    Kind kind() const { return m_kind; }
    QString localizedDescription() const override;

private:
    Kind m_kind;
    QString m_detail;
};
