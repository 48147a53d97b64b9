#pragma once

#include <QString>
#include <QUuid>

// A notice from a recording engine for the user (for example that the
// microphone was switched). Every event gets a new id, so the same text twice
// is still a new notice.
struct RecordingNotice {
    QUuid id;
    QString message;

    static RecordingNotice make(const QString &message) { return {QUuid::createUuid(), message}; }

    friend bool operator==(const RecordingNotice &, const RecordingNotice &) = default;
};
