#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class RecordingSession;

// The recording part of the status-area menu, in one of its forms: while
// capturing, the source (or "Recording paused"), "Show Recorder" and
// "Finish & Save"; while the microphone is being prepared, "Preparing audio
// capture…" with nothing to press; while a stopped recording waits or saves,
// its state and "Show Recorder"; idle, the detected meeting's entry (when
// there is one) and the voice-note and meeting starts, enabled only with an
// open library. The session's error shows under it. Main thread only.
class RecordingMenuSection : public QObject {
    Q_OBJECT
public:
    enum class Form { Capturing, Preparing, Busy, Idle };
    Q_ENUM(Form)

    struct Hooks {
        // The name of the meeting detection found, none when there is none.
        std::function<std::optional<QString>()> liveMeeting = [] {
            return std::nullopt;
        };
        // Whether an account library is open (recordings need one to save into).
        std::function<bool()> hasLibrary = [] {
            return false;
        };
        std::function<void()> startVoiceNote = [] {
        };
        std::function<void()> startMeeting = [] {
        };
        // Records the detected meeting (the detection model's start).
        std::function<void()> recordLiveMeeting = [] {
        };
    };

    RecordingMenuSection(RecordingSession &session, Hooks hooks, QObject *parent = nullptr);

    Form form() const;
    // The red line of the capturing form, or the plain line of the busy and preparing forms.
    QString statusText() const;
    bool showLiveMeeting() const;
    QString liveMeetingText() const;
    bool startsEnabled() const;
    QString voiceNoteText() const;
    QString meetingText() const;
    QString showRecorderText() const;
    QString finishText() const;
    // The session's error, empty when none.
    QString errorText() const;

    void showRecorder();
    void finishAndSave();
    void startVoiceNote();
    void startMeeting();
    // Reads the detected meeting again: nothing when it has gone meanwhile.
    void recordLiveMeeting();

Q_SIGNALS:
    void changed();

private:
    RecordingSession &m_session;
    Hooks m_hooks;
};
