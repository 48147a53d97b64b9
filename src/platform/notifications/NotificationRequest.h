#pragma once

#include "platform/notifications/DateComponents.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <chrono>

// What a notification shows and carries back in a response.
struct NotificationContent {
    QString title;
    QString body;
    QString categoryIdentifier; // empty: no category, no actions
    QVariantMap userInfo;       // JSON-compatible values only
    bool sound = false;         // the desktop's default message sound

    friend bool operator==(const NotificationContent &, const NotificationContent &) = default;
};

// When a pending request fires.
struct NotificationTrigger {
    enum class Kind {
        Immediate, // shown as soon as it is added
        Calendar,  // the next moment matching `components` (in the user's time zone)
        Interval,  // `interval` after it was added
    };

    Kind kind = Kind::Immediate;
    DateComponents components;
    std::chrono::seconds interval{0};
    bool repeats = false;

    static NotificationTrigger immediate() { return {}; }
    static NotificationTrigger calendar(const DateComponents &components, bool repeats) {
        return {Kind::Calendar, components, std::chrono::seconds(0), repeats};
    }
    static NotificationTrigger after(std::chrono::seconds interval) {
        return {Kind::Interval, {}, interval, false};
    }

    friend bool operator==(const NotificationTrigger &, const NotificationTrigger &) = default;
};

// One request: adding a request whose identifier is pending replaces it.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;
    NotificationTrigger trigger;

    QJsonObject toJson() const;
    // Throws JsonError for a malformed record.
    static NotificationRequest fromJson(const QJsonObject &object);

    friend bool operator==(const NotificationRequest &, const NotificationRequest &) = default;
};
