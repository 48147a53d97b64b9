#pragma once

#include "platform/core/AppError.h"

// Failures of the home model's own checks: the note's audio file is gone, or
// the note or task has no server id yet.
class HomeDataError : public AppError {
public:
    enum class Kind { missingAudio, unsynced };

    explicit HomeDataError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const override;
    const char *what() const noexcept override;

    bool operator==(const HomeDataError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};
