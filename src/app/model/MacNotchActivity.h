#pragma once

#include <QString>
#include <functional>

// What the dictation notch shows on behalf of someone else: the view to put
// there (by name) and what to run instead when the notch cannot show it.
struct MacNotchActivity {
    QString view;
    std::function<void()> fallback;

    // The recording row of the recording session.
    static inline const QString recordingRowView = QStringLiteral("MacRecordingNotchRow");
};
