#pragma once

#include "sync/AICraftsNotificationPayload.h"
#include "sync/GeneratedTasksNotificationPayload.h"
#include "sync/GeneratedTitleAndSummaryNotificationPayload.h"
#include "sync/GeneratedTranscriptionNotificationPayload.h"

#include <variant>

// A decoded remote notification: one case per kind, carrying its record.
struct PushNotificationEvent {
    enum class Case { aiCrafts, titleAndSummary, transcription, tasks };

    std::variant<AICraftsNotificationPayload, GeneratedTitleAndSummaryNotificationPayload,
                 GeneratedTranscriptionNotificationPayload, GeneratedTasksNotificationPayload>
        payload;

    // The variant's alternatives are in the order of Case.
    Case eventCase() const { return static_cast<Case>(payload.index()); }
    template <typename T> const T *as() const { return std::get_if<T>(&payload); }

    friend bool operator==(const PushNotificationEvent &, const PushNotificationEvent &) = default;
};
