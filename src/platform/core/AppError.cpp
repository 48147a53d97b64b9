/*
 * Keeps an error's text and offers it both as a QString and through the standard exception
 * interface.
 */
#include "AppError.h"

AppError::AppError(QString description) : m_description(std::move(description)) {}

QString AppError::localizedDescription() const {
    return m_description;
}

// The bytes are kept in a member so the returned pointer outlives the call; the next what()
// replaces them. Nothing may escape a noexcept function, hence the fixed text on failure.
const char *AppError::what() const noexcept {
    try {
        m_what = localizedDescription().toUtf8();
    } catch (...) {
        return "AppError";
    }
    return m_what.constData();
}

CancelledError::CancelledError() : AppError(QStringLiteral("Cancelled")) {}
