#pragma once

#include <QMetaObject>
#include <QString>
#include <functional>
#include <optional>

class QObject;

// Detection of running meetings, as the app model drives it.
class MeetingDetectionProtocol {
public:
    virtual ~MeetingDetectionProtocol() = default;

    // Run when the user accepts a meeting prompt.
    virtual void setStartRecording(std::function<void()> startRecording) = 0;
    // Monitoring may run only while available.
    virtual bool isAvailable() const = 0;
    virtual void setAvailable(bool available) = 0;
    // Starts monitoring when detection is enabled and available; otherwise
    // stops it and dismisses open prompts.
    virtual void updateMonitoring() = 0;

    // The name of the call application whose meeting could be recorded now
    // (it uses the microphone and no recording runs); none otherwise.
    virtual std::optional<QString> liveMeetingName() const = 0;
    // Records that meeting, as accepting its prompt would; nothing when it has gone.
    virtual void recordLiveMeeting() = 0;

    // Calls `onChange` after every change of the detection's published state
    // while `context` lives.
    virtual QMetaObject::Connection observeChanges(const QObject *context,
                                                   std::function<void()> onChange) = 0;
};
