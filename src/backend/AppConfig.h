#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The backend's base URL (an https URL whose path ends in "/api/v1"): the
// build's CORVANE_API_BASE_URL, overridden at run time by the environment
// variable of the same name (local runs and tests point it at 127.0.0.1).
namespace AppConfig {

// The configured text, read afresh on every call.
QString baseURLText();
// Parsed on every call; text that is not an absolute URL stops the program
// with "Invalid API Base URL Configuration".
QUrl baseURL();
// An absolute URL from `text`, or nullopt.
std::optional<QUrl> parseBaseURL(const QString &text);

} // namespace AppConfig
