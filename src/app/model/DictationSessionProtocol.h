#pragma once

#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QObject;

// The one dictation session of the app, as the app model drives it.
class DictationSessionProtocol {
public:
    // What the notch shows on behalf of someone else: the view to put there
    // and what to run instead when the notch cannot show it.
    struct NotchActivity {
        QVariant view;
        std::function<void()> fallback;
    };

    virtual ~DictationSessionProtocol() = default;

    // The account whose dictation runs (nullopt: none). Another account
    // cancels a running dictation and clears the history.
    virtual void setAccount(std::optional<qint64> userID) = 0;
    // Arming, recording or processing.
    virtual bool isBusy() const = 0;
    // A recorded file still waits for transcription, retry or discard.
    virtual bool hasPendingRecording() const = 0;
    // Someone is signed in, the notch style is chosen and a screen has the notch.
    virtual bool canUseNotch() const = 0;
    // Shows or hides the notch and pill overlays for the current state.
    virtual void updatePresentation() = 0;

    // What the notch shows for others (nullopt: nothing).
    virtual bool hasNotchActivity() const = 0;
    virtual void setNotchActivity(std::optional<NotchActivity> activity) = 0;

    // Asked before a dictation starts recording.
    virtual void setCanStartRecording(std::function<bool()> canStart) = 0;

    // Calls `onChange` after every change of the session's published state
    // while `context` lives.
    virtual QMetaObject::Connection observeChanges(const QObject *context,
                                                   std::function<void()> onChange) = 0;
};
