#pragma once

#include <QString>
#include <optional>

// Where a dictation was meant to go, as sent with the request and kept in the history.
struct DictationDestination {
    std::optional<QString> appName;
    // The desktop-file id when the window names it, else its WM_CLASS instance.
    std::optional<QString> bundleID;
    // The web site's host, lower case, without a leading "www.".
    std::optional<QString> domain;

    // The host of an http or https address, lower case and without "www.";
    // none for any other scheme or an empty host.
    static std::optional<QString> normalizedDomain(const QString &address);

    friend bool operator==(const DictationDestination &, const DictationDestination &) = default;
};
