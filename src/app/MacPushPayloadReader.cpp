/*
 * Turns a notification's type text into an event by exact, case-sensitive comparison, and throws
 * AppError for a type that is missing, not a string or unknown. Token syncing completes at once
 * without using its arguments.
 */
#include "MacPushPayloadReader.h"

#include "platform/core/AppError.h"

MacPushProcessing::Event MacPushPayloadReader::process(const QVariantMap &userInfo) const {
    const QVariant type = userInfo.value(QStringLiteral("notification_type"));
    // Checks the stored type instead of converting: a number would otherwise become text, and a
    // missing key gives an invalid variant that also ends here.
    if (type.typeId() != QMetaType::QString) {
        throw AppError(QStringLiteral("The notification has no type"));
    }
    const QString text = type.toString();
    if (text == QLatin1String("GENERATED_AI_CRAFTS")) {
        return Event::aiCrafts;
    }
    if (text == QLatin1String("GENERATED_TITLE_AND_SUMMARY")) {
        return Event::titleAndSummary;
    }
    if (text == QLatin1String("GENERATED_TRANSCRIPTION")) {
        return Event::transcription;
    }
    if (text == QLatin1String("GENERATED_TASKS")) {
        return Event::tasks;
    }
    throw AppError(QStringLiteral("Unknown notification type: ") + text);
}

QCoro::Task<void> MacPushPayloadReader::syncDeviceToken(QString, bool) {
    co_return;
}
