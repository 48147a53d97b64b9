#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class HomeModelProtocol;
class QObject;

// The one recording session of the app, as the app model drives it.
class RecordingSessionProtocol {
public:
    // How a recording captures: the microphone alone, or a meeting (system
    // audio and microphone mixed).
    enum class RecordingMode { VoiceNote, Meeting };

    virtual ~RecordingSessionProtocol() = default;

    // Starts a recording saved through `home`. Refuses while busy (showing the
    // panel when `showPanelIfBusy`) or when canStartCapture answers false;
    // errors go to the session's own published error. Never fails.
    virtual QCoro::Task<void> start(std::shared_ptr<HomeModelProtocol> home, bool showPanelIfBusy,
                                    std::optional<RecordingMode> mode) = 0;
    // Requesting permission, recording, paused, waiting for review or saving.
    virtual bool isBusy() const = 0;
    // Stops any recording because the user signed out; the recording stays
    // for export or discard.
    virtual void stopForSignOut() = 0;
    // Offers the recordings an earlier run left behind (cut off by a crash,
    // a kill or a shutdown) for review, saved through the home model
    // `makeHome` makes (only when there is one to offer) or discarded.
    virtual void offerLeftoverRecordings(std::function<std::shared_ptr<HomeModelProtocol>()> makeHome) {
        (void)makeHome;
    }

    // Asked before a capture starts.
    virtual void setCanStartCapture(std::function<bool()> canStart) = 0;
    // Puts the recording row into the notch; answers whether the notch shows
    // it (otherwise the caller runs the fallback itself).
    virtual void setShowInNotch(std::function<bool(std::function<void()> fallback)> show) = 0;
    // Takes the recording row out of the notch.
    virtual void setHideFromNotch(std::function<void()> hide) = 0;
    // The recording row as the notch loads it: a card object with a `source`
    // view, living as long as the session.
    virtual QVariant notchRowView() const = 0;

    // Calls `onChange` after every change of the session's published state
    // while `context` lives.
    virtual QMetaObject::Connection observeChanges(const QObject *context,
                                                   std::function<void()> onChange) = 0;
};
