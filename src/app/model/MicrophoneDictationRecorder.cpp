/*
 * Runs dictation on the general microphone recorder by wrapping it and converting at the edges:
 * phases to dictation's enum, the file path to a URL, and the limit callback to dictation's own
 * hook. Commands go down to the wrapped recorder and its signals come back up through this object.
 * The wrapped recorder holds all the recording state.
 */
#include "MicrophoneDictationRecorder.h"

#include "platform/audio/RecordingFiles.h"

namespace {

// Supplies the real engine and has files named as dictation recordings; the duration limit is
// added by the constructor.
MicrophoneRecorder::Collaborators systemCollaborators() {
    MicrophoneRecorder::Collaborators collaborators;
    collaborators.makeRecorder = &MicrophoneRecorder::makeAudioRecorder;
    collaborators.makeFilePath = &RecordingFiles::newDictationPath;
    return collaborators;
}

// Every phase has a counterpart of the same meaning. Ready shares the fallback return at the end,
// so an unexpected value reads as ready.
DictationRecorder::Phase dictationPhase(MicrophoneRecorder::Phase phase) {
    switch (phase) {
    case MicrophoneRecorder::Phase::Ready:
        break;
    case MicrophoneRecorder::Phase::RequestingPermission:
        return DictationRecorder::Phase::requestingPermission;
    case MicrophoneRecorder::Phase::Recording:
        return DictationRecorder::Phase::recording;
    case MicrophoneRecorder::Phase::Paused:
        return DictationRecorder::Phase::paused;
    case MicrophoneRecorder::Phase::Review:
        return DictationRecorder::Phase::review;
    }
    return DictationRecorder::Phase::ready;
}

} // namespace

// Delegates to the other constructor, so the limit and the signal wiring apply to the system
// recorder as well.
MicrophoneDictationRecorder::MicrophoneDictationRecorder(QObject *parent)
    : MicrophoneDictationRecorder(systemCollaborators(), parent) {}

MicrophoneDictationRecorder::MicrophoneDictationRecorder(MicrophoneRecorder::Collaborators collaborators,
                                                         QObject *parent)
    : DictationRecorder(parent) {
    // Overrides whatever limit the collaborators brought, and has to happen before they are moved
    // on the next statement. The lambda needs no capture because maximumSeconds is a static
    // constant.
    collaborators.maximumDuration = [] {
        return std::optional<double>(maximumSeconds);
    };
    // `this` is the parent and thus the owner; the raw member stays valid for the object's life
    // and must not be deleted by hand.
    m_recorder = new MicrophoneRecorder(std::move(collaborators), this);
    // The recorder has stopped already; the session decides what follows.
    m_recorder->onDurationLimit = [this] {
        if (onDurationLimit) {
            onDurationLimit();
        }
    };
    // The change signal is relayed as it is, but the phase signal carries the capture enum and
    // needs a lambda to convert its argument.
    connect(m_recorder, &MicrophoneRecorder::changed, this, &DictationRecorder::changed);
    connect(m_recorder, &MicrophoneRecorder::phaseChanged, this,
            [this](MicrophoneRecorder::Phase phase) { Q_EMIT phaseChanged(dictationPhase(phase)); });
}

DictationRecorder::Phase MicrophoneDictationRecorder::phase() const {
    return dictationPhase(m_recorder->phase());
}

// Empty until the recorder has a path. A path such as "/tmp/a b.wav" becomes a file: URL, which
// consumers can open without guessing the scheme.
std::optional<QUrl> MicrophoneDictationRecorder::fileURL() const {
    const std::optional<QString> &path = m_recorder->fileURL();
    return path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt;
}

double MicrophoneDictationRecorder::duration() const {
    return m_recorder->duration();
}

std::optional<QString> MicrophoneDictationRecorder::error() const {
    return m_recorder->error();
}

QList<float> MicrophoneDictationRecorder::levels() const {
    return m_recorder->levels();
}

// Not a coroutine itself: the call goes to the recorder at once and its task is returned for the
// caller to await.
QCoro::Task<void> MicrophoneDictationRecorder::start() {
    return m_recorder->start();
}

void MicrophoneDictationRecorder::stop() {
    m_recorder->stop();
}

void MicrophoneDictationRecorder::stopPlayback() {
    m_recorder->stopPlayback();
}

void MicrophoneDictationRecorder::discard() {
    m_recorder->discard();
}
