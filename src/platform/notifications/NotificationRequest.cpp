/*
 * Converts a notification request to a JSON object and back, so that pending requests can be saved
 * and read again. toJson() and fromJson() must agree on the keys and on the words for the trigger
 * kind: a key or word changed on one side alone makes records already saved unreadable.
 */
#include "platform/notifications/NotificationRequest.h"

#include "platform/json/Json.h"

namespace {

QString kindText(NotificationTrigger::Kind kind) {
    switch (kind) {
    case NotificationTrigger::Kind::Calendar:
        return QStringLiteral("calendar");
    case NotificationTrigger::Kind::Interval:
        return QStringLiteral("interval");
    case NotificationTrigger::Kind::Immediate:
        break;
    }
    return QStringLiteral("immediate");
}

// The inverse of kindText(). An unknown word is an error rather than a fallback to immediate,
// which would turn a damaged scheduled request into a different one.
NotificationTrigger::Kind kindFromText(const QString &text) {
    if (text == QLatin1String("calendar")) {
        return NotificationTrigger::Kind::Calendar;
    }
    if (text == QLatin1String("interval")) {
        return NotificationTrigger::Kind::Interval;
    }
    if (text == QLatin1String("immediate")) {
        return NotificationTrigger::Kind::Immediate;
    }
    throw JsonError(QStringLiteral("trigger.kind"), QStringLiteral("unknown kind"));
}

} // namespace

QJsonObject NotificationRequest::toJson() const {
    // Written in full whatever the kind, with an interval of 0 for a calendar trigger for example,
    // because fromJson() requires all four keys.
    QJsonObject triggerObject{
        {QStringLiteral("kind"), kindText(trigger.kind)},
        {QStringLiteral("components"), trigger.components.toJson()},
        {QStringLiteral("interval"), qint64(trigger.interval.count())},
        {QStringLiteral("repeats"), trigger.repeats},
    };
    return QJsonObject{
        {QStringLiteral("identifier"), identifier},
        {QStringLiteral("title"), content.title},
        {QStringLiteral("body"), content.body},
        {QStringLiteral("category"), content.categoryIdentifier},
        {QStringLiteral("userInfo"), QJsonObject::fromVariantMap(content.userInfo)},
        {QStringLiteral("sound"), content.sound},
        {QStringLiteral("trigger"), triggerObject},
    };
}

NotificationRequest NotificationRequest::fromJson(const QJsonObject &object) {
    // Filled field by field and returned only at the end, so an error on the way leaves the caller
    // without a half-read request.
    NotificationRequest request;
    request.identifier = Json::required<QString>(object, QStringLiteral("identifier"));
    request.content.title = Json::required<QString>(object, QStringLiteral("title"));
    request.content.body = Json::required<QString>(object, QStringLiteral("body"));
    request.content.categoryIdentifier = Json::required<QString>(object, QStringLiteral("category"));
    request.content.userInfo = Json::required<QJsonObject>(object, QStringLiteral("userInfo")).toVariantMap();
    request.content.sound = Json::required<bool>(object, QStringLiteral("sound"));
    const auto trigger = Json::required<QJsonObject>(object, QStringLiteral("trigger"));
    request.trigger.kind = kindFromText(Json::required<QString>(trigger, QStringLiteral("kind")));
    request.trigger.components =
        DateComponents::fromJson(Json::required<QJsonObject>(trigger, QStringLiteral("components")));
    request.trigger.interval =
        std::chrono::seconds(Json::required<qint64>(trigger, QStringLiteral("interval")));
    request.trigger.repeats = Json::required<bool>(trigger, QStringLiteral("repeats"));
    return request;
}
