/*
 * Writes meeting detection's log lines under one fixed symbol and tag.
 */
#include "meetings/MeetingLog.h"

#include "platform/core/Log.h"

namespace MeetingLog {

void write(const QString &text) {
    Log::tagged(QStringLiteral("🎙️"), QStringLiteral("MeetingDetection"), text);
}

} // namespace MeetingLog
