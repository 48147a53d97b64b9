#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The signed-in user's profile ("data" of "users/me") and the format of its
// cached copy. Every member is required when decoding.
struct UserDetailsData {
    qint64 userId = 0;                     // "userId"
    QString fullName;                      // "fullName"
    QString email;                         // "email"
    bool autoGenerateTitle = false;        // "autoGenerateTitle"
    bool autoGenerateSummary = false;      // "autoGenerateSummary"
    bool liveTranscriptionEnabled = false; // "liveTranscriptionEnabled"
    bool autoGenerateTasks = false;        // "autoGenerateTasks"
    bool autoGenerateTags = false;         // "autoGenerateTags"

    // Throws JsonError on the first member that does not fit.
    static UserDetailsData fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // Compact UTF-8 JSON with the keys in sorted order: equal profiles give equal bytes.
    QByteArray encodedSorted() const;
    // `bytes` decoded and encoded again sorted; nullopt when they do not decode.
    static std::optional<QByteArray> reencodedSorted(const QByteArray &bytes);

    bool operator==(const UserDetailsData &) const = default;
};
