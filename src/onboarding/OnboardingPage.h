#pragma once

#include "services/Permission.h"

#include <QList>
#include <QString>
#include <optional>

// A text of the introduction: shown as the lookup of `key` with `fallback`
// as its English default, in the language chosen when it is shown.
struct OnboardingText {
    QString key;
    QString fallback;

    QString localized() const;
    friend bool operator==(const OnboardingText &, const OnboardingText &) = default;
};

// One feature line of a presentation page.
struct OnboardingFeature {
    QString id;
    QString symbol;
    OnboardingText titleText;

    friend bool operator==(const OnboardingFeature &, const OnboardingFeature &) = default;
};

// One permission row of a permission page. `id` is "microphone",
// "system-audio", "notifications" or "accessibility".
struct OnboardingPermission {
    QString id;
    QString symbol;
    OnboardingText titleText;
    OnboardingText detailText;
    bool isOptional = false;

    // The grant behind the row; none for an unknown id (such a row is
    // neither refreshed nor requested).
    std::optional<Permission> permission() const;
    friend bool operator==(const OnboardingPermission &, const OnboardingPermission &) = default;
};

// One page of the introduction: presentation pages have three features,
// permission pages their permission rows.
struct OnboardingPage {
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
    OnboardingText eyebrowText;
    OnboardingText titleText;
    OnboardingText detailText;
    QList<OnboardingFeature> features;
    QList<OnboardingPermission> permissions;
    Illustration illustration = Illustration::welcome;

    // The seven standard pages: five presenting the product, then the
    // meeting permissions and the accessibility permission.
    static const QList<OnboardingPage> &defaultPages();

    friend bool operator==(const OnboardingPage &, const OnboardingPage &) = default;
};
