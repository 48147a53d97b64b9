/*
 * Carries the reason for a refusal as one enum value, from which the message, the what() text and
 * equality are derived.
 */
#pragma once

#include "platform/core/AppError.h"

// Why a picked file cannot be attached.
class AttachmentUploadError : public AppError {
public:
    enum class Kind { tooLarge, unsupportedType };

    explicit AttachmentUploadError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const override;
    const char *what() const noexcept override;

    bool operator==(const AttachmentUploadError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};
