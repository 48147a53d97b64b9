#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// One dictation as the dictation service reports it. Required members must be
// present and not null; optional ones are nullopt when absent or null; a
// member of the wrong JSON type fails the whole answer. Texts are kept as sent.
struct DictationResponse {
    struct Recording {
        qint64 id = 0;
        QString uri;
        static Recording fromJson(const QJsonValue &value);
    };
    struct Provider {
        qint64 id = 0;
        QString slug;
        static Provider fromJson(const QJsonValue &value);
    };

    qint64 id = 0;
    QString status;
    std::optional<QString> text;
    std::optional<QString> cleanedText;
    bool smartFormattingApplied = false;
    std::optional<QString> language;
    double durationInSeconds = 0;
    std::optional<qint64> totalWordsCount;
    std::optional<Recording> recording;
    std::optional<Provider> provider;
    std::optional<double> transcriptionCreditsUsed;
    QString createdAt;
    // Where the text went; the owner may set these after decoding.
    std::optional<QString> destinationApp;
    std::optional<QString> destinationBundleId;
    std::optional<QString> destinationDomain;

    static DictationResponse fromJson(const QJsonValue &value);
};
