#include "dictation/DictationEntry.h"

#include "platform/json/Json.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 kReferenceMSecs = 978'307'200'000;

double referenceSeconds(const QDateTime &date) {
    return double(date.toMSecsSinceEpoch() - kReferenceMSecs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds, const QString &key) {
    if (!std::isfinite(seconds)) {
        throw JsonError(key, QStringLiteral("not a date"));
    }
    return QDateTime::fromMSecsSinceEpoch(kReferenceMSecs + std::llround(seconds * 1000.0), Qt::UTC);
}

QUuid uuidFrom(const QString &text, const QString &key) {
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!canonical.match(text).hasMatch()) {
        throw JsonError(key, QStringLiteral("not a UUID"));
    }
    return QUuid::fromString(text);
}

} // namespace

const QHash<QString, QString> &DictationEntry::knownDestinations() {
    // A function-local static is initialised once, safely across threads.
    static const QHash<QString, QString> table = {
        {QStringLiteral("mail.google.com"), QStringLiteral("Gmail")},
        {QStringLiteral("docs.google.com"), QStringLiteral("Google Docs")},
        {QStringLiteral("drive.google.com"), QStringLiteral("Google Drive")},
        {QStringLiteral("calendar.google.com"), QStringLiteral("Google Calendar")},
        {QStringLiteral("meet.google.com"), QStringLiteral("Google Meet")},
        {QStringLiteral("gemini.google.com"), QStringLiteral("Gemini")},
        {QStringLiteral("outlook.office.com"), QStringLiteral("Outlook")},
        {QStringLiteral("outlook.office365.com"), QStringLiteral("Outlook")},
        {QStringLiteral("outlook.live.com"), QStringLiteral("Outlook")},
        {QStringLiteral("teams.microsoft.com"), QStringLiteral("Microsoft Teams")},
        {QStringLiteral("teams.live.com"), QStringLiteral("Microsoft Teams")},
        {QStringLiteral("notion.so"), QStringLiteral("Notion")},
        {QStringLiteral("linear.app"), QStringLiteral("Linear")},
        {QStringLiteral("github.com"), QStringLiteral("GitHub")},
        {QStringLiteral("figma.com"), QStringLiteral("Figma")},
        {QStringLiteral("chatgpt.com"), QStringLiteral("ChatGPT")},
        {QStringLiteral("chat.openai.com"), QStringLiteral("ChatGPT")},
        {QStringLiteral("claude.ai"), QStringLiteral("Claude")},
        {QStringLiteral("web.whatsapp.com"), QStringLiteral("WhatsApp")},
        {QStringLiteral("discord.com"), QStringLiteral("Discord")},
        {QStringLiteral("linkedin.com"), QStringLiteral("LinkedIn")},
        {QStringLiteral("x.com"), QStringLiteral("X")},
    };
    return table;
}

std::optional<QString> DictationEntry::knownApplicationName(const QString &domain) {
    const auto &table = knownDestinations();
    if (const auto found = table.constFind(domain); found != table.constEnd()) {
        return found.value();
    }
    static const std::pair<const char *, const char *> suffixes[] = {
        {".atlassian.net", "Atlassian"}, {".slack.com", "Slack"}, {".notion.site", "Notion"}};
    for (const auto &[suffix, name] : suffixes) {
        if (domain.endsWith(QLatin1String(suffix))) {
            return QString::fromLatin1(name);
        }
    }
    return std::nullopt;
}

std::optional<QString> DictationEntry::destinationLabel() const {
    if (destinationDomain && !destinationDomain->isEmpty()) {
        return knownApplicationName(*destinationDomain).value_or(*destinationDomain);
    }
    return destinationApp;
}

QJsonObject DictationEntry::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
    Json::put(object, QStringLiteral("createdAt"), referenceSeconds(createdAt));
    Json::put(object, QStringLiteral("duration"), duration);
    Json::put(object, QStringLiteral("text"), text);
    Json::put(object, QStringLiteral("language"), language);
    Json::put(object, QStringLiteral("destinationApp"), destinationApp);
    Json::put(object, QStringLiteral("simulated"), simulated);
    Json::put(object, QStringLiteral("serverID"), serverID);
    Json::put(object, QStringLiteral("rawText"), rawText);
    Json::put(object, QStringLiteral("smartFormattingApplied"), smartFormattingApplied);
    Json::put(object, QStringLiteral("totalWordsCount"), totalWordsCount);
    Json::put(object, QStringLiteral("recordingID"), recordingID);
    Json::put(object, QStringLiteral("recordingURI"), recordingURI);
    Json::put(object, QStringLiteral("providerID"), providerID);
    Json::put(object, QStringLiteral("providerSlug"), providerSlug);
    Json::put(object, QStringLiteral("cacheWarning"), cacheWarning);
    Json::put(object, QStringLiteral("status"), status);
    Json::put(object, QStringLiteral("cleanedText"), cleanedText);
    Json::put(object, QStringLiteral("destinationBundleID"), destinationBundleID);
    Json::put(object, QStringLiteral("destinationDomain"), destinationDomain);
    return object;
}

DictationEntry DictationEntry::fromJson(const QJsonObject &o) {
    DictationEntry e;
    e.id = uuidFrom(Json::required<QString>(o, QStringLiteral("id")), QStringLiteral("id"));
    e.createdAt = fromReferenceSeconds(Json::required<double>(o, QStringLiteral("createdAt")),
                                       QStringLiteral("createdAt"));
    e.duration = Json::required<double>(o, QStringLiteral("duration"));
    e.text = Json::required<QString>(o, QStringLiteral("text"));
    e.language = Json::required<QString>(o, QStringLiteral("language"));
    e.destinationApp = Json::optional<QString>(o, QStringLiteral("destinationApp"));
    e.simulated = Json::required<bool>(o, QStringLiteral("simulated"));
    e.serverID = Json::optional<qint64>(o, QStringLiteral("serverID"));
    e.rawText = Json::optional<QString>(o, QStringLiteral("rawText"));
    e.smartFormattingApplied = Json::optional<bool>(o, QStringLiteral("smartFormattingApplied"));
    e.totalWordsCount = Json::optional<qint64>(o, QStringLiteral("totalWordsCount"));
    e.recordingID = Json::optional<qint64>(o, QStringLiteral("recordingID"));
    e.recordingURI = Json::optional<QString>(o, QStringLiteral("recordingURI"));
    e.providerID = Json::optional<qint64>(o, QStringLiteral("providerID"));
    e.providerSlug = Json::optional<QString>(o, QStringLiteral("providerSlug"));
    e.cacheWarning = Json::optional<QString>(o, QStringLiteral("cacheWarning"));
    e.status = Json::optional<QString>(o, QStringLiteral("status"));
    e.cleanedText = Json::optional<QString>(o, QStringLiteral("cleanedText"));
    e.destinationBundleID = Json::optional<QString>(o, QStringLiteral("destinationBundleID"));
    e.destinationDomain = Json::optional<QString>(o, QStringLiteral("destinationDomain"));
    return e;
}

QByteArray DictationEntry::encodeList(const QList<DictationEntry> &entries) {
    QJsonArray array;
    for (const auto &entry : entries) {
        array.append(entry.toJson());
    }
    return Json::compact(array);
}

QList<DictationEntry> DictationEntry::decodeList(const QByteArray &bytes) {
    return Json::list<DictationEntry>(
        Json::parseArray(bytes), QStringLiteral("entries"), [](const QJsonValue &value) {
            return fromJson(Json::as<QJsonObject>(value, QStringLiteral("entry")));
        });
}
