/*
 * Decodes remote notifications and keeps the backend informed of the device's push token. Decoding
 * picks the record type from "notification_type", converts the whole user information to JSON and
 * lets that record parse it. Token syncing runs one at a time over state shared by all processors:
 * a token arriving meanwhile waits, and the running loop takes it up when the current request
 * ends. A reset starts a new generation, which makes a running sync discard its outcome.
 */
#include "sync/PushNotificationProcessor.h"

#include "account/UserRepository.h"
#include "backend/APIService.h"
#include "platform/core/Log.h"
#include "platform/json/JsonError.h"
#include "sync/PushNotificationProcessingError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace {

// `sending` is the token of the request under way, `waiting` the newest different one that arrived
// meanwhile, and `lastSynced` the last one the backend accepted.
struct TokenSyncState {
    bool syncing = false;
    std::optional<QString> lastSynced;
    std::optional<QString> sending;
    std::optional<QString> waiting;
    quint64 generation = 0; // bumped by a reset; a sync of an older generation leaves the state alone
};

TokenSyncState &tokenState() {
    static TokenSyncState state;
    return state;
}

// Declared ahead because objects and values convert each other recursively.
QJsonValue jsonOf(const QVariant &value, const QString &key);

QJsonObject jsonObjectOf(const QVariantMap &map, const QString &path) {
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The path grows with the nesting so that an error names the exact place: a bad value
        // under "note" inside "data" is reported as "data.note", and the third element of a list
        // "ids" as "ids[2]".
        object.insert(it.key(), jsonOf(it.value(), path.isEmpty() ? it.key() : path + u'.' + it.key()));
    }
    return object;
}

// The JSON of one value of the user information; anything JSON cannot hold
// (a non-finite number, an unsigned number beyond 64-bit signed, bytes, other
// types) fails with JsonError naming the key.
QJsonValue jsonOf(const QVariant &value, const QString &key) {
    if (!value.isValid()) {
        return QJsonValue::Null;
    }
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return QJsonValue::Null;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The largest accepted value is 9223372036854775807; one more would turn negative in the
        // conversion below, so it goes to the throw at the end.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            break;
        }
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(value.toDouble())) {
            break;
        }
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QVariantMap:
        return jsonObjectOf(value.toMap(), key);
    // The hash is copied into a map so that both containers share one conversion and the same key
    // paths.
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            map.insert(it.key(), it.value());
        }
        return jsonObjectOf(map, key);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray array;
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            array.append(jsonOf(list[i], QStringLiteral("%1[%2]").arg(key).arg(i)));
        }
        return array;
    }
    case QMetaType::QJsonValue:
        return value.toJsonValue();
    case QMetaType::QJsonObject:
        return value.toJsonObject();
    case QMetaType::QJsonArray:
        return value.toJsonArray();
    default:
        break;
    }
    throw JsonError(key, QStringLiteral("cannot be written as JSON"));
}

void logFailure(const std::exception &error) {
    // Some app errors have no user-facing description; what() then keeps the log line from ending
    // without a reason.
    const auto *appError = dynamic_cast<const AppError *>(&error);
    QString description = appError ? appError->localizedDescription() : QString();
    if (description.isEmpty()) {
        description = QString::fromUtf8(error.what());
    }
    Log::line(QStringLiteral("Failed to sync push token: ") + description);
}

} // namespace

PushNotificationProcessor::PushNotificationProcessor() : PushNotificationProcessor(APIService::shared()) {}

PushNotificationProcessor::PushNotificationProcessor(NetworkServiceProtocol &apiService)
    : m_apiService(&apiService) {}

PushNotificationEvent PushNotificationProcessor::process(const QVariantMap &userInfo) const {
    const QVariant typeValue = userInfo.value(QStringLiteral("notification_type"));
    // A missing key yields an invalid QVariant, whose type is not a string either, so absent and
    // non-text values take the same branch.
    if (typeValue.typeId() != QMetaType::QString) {
        throw PushNotificationProcessingError::missingType();
    }
    const QString rawType = typeValue.toString();
    const auto type = PushNotificationTypes::fromRaw(rawType);
    if (!type) {
        throw PushNotificationProcessingError::unknownType(rawType);
    }
    // All entries are converted, not just those the record reads, so a value JSON cannot hold
    // fails the notification under any key.
    const QJsonObject json = jsonObjectOf(userInfo, QString());
    switch (*type) {
    case PushNotificationType::generatedTitleAndSummary:
        return {GeneratedTitleAndSummaryNotificationPayload::fromJson(json)};
    case PushNotificationType::generatedTranscription:
        return {GeneratedTranscriptionNotificationPayload::fromJson(json)};
    case PushNotificationType::generatedAICrafts:
        return {AICraftsNotificationPayload::fromJson(json)};
    case PushNotificationType::generatedTasks:
        return {GeneratedTasksNotificationPayload::fromJson(json)};
    }
    throw PushNotificationProcessingError::unknownType(rawType);
}

bool PushNotificationProcessor::isSyncingDeviceToken() {
    return tokenState().syncing;
}

std::optional<QString> PushNotificationProcessor::lastSyncedDeviceToken() {
    return tokenState().lastSynced;
}

void PushNotificationProcessor::resetDeviceTokenSync() {
    auto &state = tokenState();
    // The number is saved before the state is cleared and then raised. If it restarted at 0, a
    // sync begun under generation 0 could take the fresh state for its own.
    const quint64 generation = state.generation + 1;
    state = TokenSyncState{};
    state.generation = generation;
}

QCoro::Task<void> PushNotificationProcessor::syncDeviceToken(QString token) {
    // The coroutine gets the service as an argument and uses no member of the processor, but the
    // service itself has to last until the sync ends.
    return runTokenSync(m_apiService, std::move(token));
}

QCoro::Task<void> PushNotificationProcessor::runTokenSync(NetworkServiceProtocol *apiService, QString token) {
    auto &state = tokenState();
    if (token.isEmpty()) {
        co_return;
    }
    if (state.syncing) {
        // One slot is enough because just the newest token matters: if B and then C arrive while A
        // is being sent, C replaces B and B is never sent.
        if (state.sending != token) {
            state.waiting = token;
        }
        co_return;
    }
    if (state.lastSynced == token) {
        co_return;
    }
    // Set before the first suspension, so a call made while the request is pending sees it and
    // queues its token instead of starting a second loop.
    state.syncing = true;
    const quint64 generation = state.generation;
    QString current = token;
    while (true) {
        state.sending = current;
        auto sending = sendToken(apiService, current);
        const bool accepted = co_await std::move(sending);
        if (state.generation != generation) {
            co_return; // reset meanwhile: this outcome belongs to a session that is over
        }
        // A refused token is not recorded, so a later call with the same token tries again.
        if (accepted) {
            state.lastSynced = current;
        }
        const std::optional<QString> next = state.waiting;
        state.waiting.reset();
        // The loop goes on even after a failed send if a newer token waits, and stops when the
        // waiting one is already synced.
        if (!next || next == state.lastSynced) {
            break;
        }
        current = *next;
    }
    state.sending.reset();
    state.syncing = false;
}

QCoro::Task<bool> PushNotificationProcessor::sendToken(NetworkServiceProtocol *apiService, QString token) {
    UserRepository users(*apiService);
    UserDetailsResponse profile;
    // Failures become false instead of leaving this coroutine. An exception passing through
    // runTokenSync would skip its final lines, leave `syncing` true and keep later tokens waiting.
    try {
        auto reading = users.fetchUserDetails();
        profile = co_await std::move(reading);
    } catch (const std::exception &error) {
        logFailure(error);
        co_return false;
    }
    if (!profile.success || !profile.data) {
        co_return false;
    }
    // The update request also carries the name and preferences, so they are copied from the
    // profile just read and go back unchanged with the new token.
    const UpdateUserRequest request{
        .fullName = profile.data->fullName,
        .autoGenerateTitle = profile.data->autoGenerateTitle,
        .autoGenerateSummary = profile.data->autoGenerateSummary,
        .liveTranscriptionEnabled = profile.data->liveTranscriptionEnabled,
        .autoGenerateTasks = profile.data->autoGenerateTasks,
        .autoGenerateTags = profile.data->autoGenerateTags,
        .notifyToken = token,
    };
    UpdateUserResponse update;
    try {
        auto updating = users.updateUser(request);
        update = co_await std::move(updating);
    } catch (const std::exception &error) {
        logFailure(error);
        co_return false;
    }
    co_return update.success;
}
