#pragma once

#include <QString>

// Meeting detection's own log lines: "🎙️ [MeetingDetection] <text>".
namespace MeetingLog {

void write(const QString &text);

} // namespace MeetingLog
