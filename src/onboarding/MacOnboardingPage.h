#pragma once

#include "app/services/MacPermission.h"

#include <QList>
#include <QString>
#include <optional>

// A text of the introduction: shown as the lookup of `key` with `fallback`
// as its English default, in the language chosen when it is shown.
struct MacOnboardingText {
    QString key;
    QString fallback;

    QString localized() const;
    friend bool operator==(const MacOnboardingText &, const MacOnboardingText &) = default;
};

// One feature line of a presentation page.
struct MacOnboardingFeature {
    QString id;
    QString symbol;
    MacOnboardingText titleText;

    friend bool operator==(const MacOnboardingFeature &, const MacOnboardingFeature &) = default;
};

// One permission row of a permission page. `id` is "microphone",
// "system-audio", "notifications" or "accessibility".
struct MacOnboardingPermission {
    QString id;
    QString symbol;
    MacOnboardingText titleText;
    MacOnboardingText detailText;
    bool isOptional = false;

    // The grant behind the row; none for an unknown id (such a row is
    // neither refreshed nor requested).
    std::optional<MacPermission> permission() const;
    friend bool operator==(const MacOnboardingPermission &, const MacOnboardingPermission &) = default;
};

// One page of the introduction: presentation pages have three features,
// permission pages their permission rows.
struct MacOnboardingPage {
    enum class Illustration {
        welcome,
        meetings,
        dictation,
        transcription,
        intelligence,
        meetingPermissions,
        accessibilityPermission
    };

    QString id;
    MacOnboardingText eyebrowText;
    MacOnboardingText titleText;
    MacOnboardingText detailText;
    QList<MacOnboardingFeature> features;
    QList<MacOnboardingPermission> permissions;
    Illustration illustration = Illustration::welcome;

    // The seven standard pages: five presenting the product, then the
    // meeting permissions and the accessibility permission.
    static const QList<MacOnboardingPage> &defaultPages();

    friend bool operator==(const MacOnboardingPage &, const MacOnboardingPage &) = default;
};
