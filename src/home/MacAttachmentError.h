/*
 * Carries one of two reasons as an AppError, so a handler can branch on the kind or show the
 * description.
 */
#pragma once

#include "platform/core/AppError.h"

// Why a picked file cannot be attached.
class MacAttachmentError : public AppError {
public:
    enum class Kind { tooLarge, unsupportedType };

    explicit MacAttachmentError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const override;
    const char *what() const noexcept override;

    // Two errors are equal when their kinds are.
    bool operator==(const MacAttachmentError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};
