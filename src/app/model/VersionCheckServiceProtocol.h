#pragma once

#include <QString>

// Compares dotted version strings.
class VersionCheckServiceProtocol {
public:
    virtual ~VersionCheckServiceProtocol() = default;

    // True when `current` is strictly older than `required`.
    virtual bool isVersionOlder(const QString &current, const QString &required) const = 0;
};
