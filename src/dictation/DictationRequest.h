#pragma once

#include "dictation/DictationScenario.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

// What the session hands a backend to turn one recording into an entry. The
// id stays the same for every retry of one recording.
struct DictationRequest {
    QUuid id;
    QDateTime createdAt;
    QUrl audioURL;
    double duration = 0;
    std::optional<QString> destinationApp;
    QString sampleText = QStringLiteral("Test dictation");
    DictationScenario scenario = DictationScenario::success;
    bool smartFormatting = false;
    std::optional<QString> languageHint;
    std::optional<QString> destinationBundleID;
    std::optional<QString> destinationDomain;

    friend bool operator==(const DictationRequest &, const DictationRequest &) = default;
};
