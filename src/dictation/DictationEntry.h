#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// The record of one finished dictation, identified by `id` (the id of the
// request that produced it). Every backend returns it, the history store keeps
// it, and the simulated backend and the old history files hold it as JSON.
struct DictationEntry {
    QUuid id;
    QDateTime createdAt;
    double duration = 0;
    QString text;
    QString language;
    std::optional<QString> destinationApp;
    bool simulated = false;
    std::optional<qint64> serverID;
    std::optional<QString> rawText;
    std::optional<bool> smartFormattingApplied;
    std::optional<qint64> totalWordsCount;
    std::optional<qint64> recordingID;
    std::optional<QString> recordingURI;
    std::optional<qint64> providerID;
    std::optional<QString> providerSlug;
    // Shown when the entry could not be saved in the local history; never stored.
    std::optional<QString> cacheWarning;
    std::optional<QString> status;
    std::optional<QString> cleanedText;
    std::optional<QString> destinationBundleID;
    std::optional<QString> destinationDomain;

    friend bool operator==(const DictationEntry &, const DictationEntry &) = default;

    // The name a history row shows for where the dictation went: the known
    // application of the web domain, else the domain, else the application.
    std::optional<QString> destinationLabel() const;

    // Web host (lower case, no "www.") → application name; built once.
    static const QHash<QString, QString> &knownDestinations();
    static std::optional<QString> knownApplicationName(const QString &domain);

    // JSON form: dates as seconds since 2001-01-01 UTC, ids as upper-case UUID
    // text (read in either case), absent optionals left out, null read as absent.
    QJsonObject toJson() const;
    static DictationEntry fromJson(const QJsonObject &object); // throws JsonError
    static QByteArray encodeList(const QList<DictationEntry> &entries);
    static QList<DictationEntry> decodeList(const QByteArray &bytes); // throws JsonError
};
