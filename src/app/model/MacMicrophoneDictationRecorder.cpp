/*
 * Presents the capture area's microphone recorder as a dictation recorder. The constructor fixes
 * the time limit, creates the inner recorder and relays its signals and limit callback; from then
 * on state is read from the inner recorder on demand, with nothing cached here. Phases are
 * translated by one function for both the getter and the signal, so the two cannot disagree.
 */
#include "MacMicrophoneDictationRecorder.h"

#include "platform/audio/RecordingFiles.h"

namespace {

// Leaves maximumDuration alone, because the constructor that receives these collaborators sets it.
MacMicrophoneRecorder::Collaborators systemCollaborators() {
    MacMicrophoneRecorder::Collaborators collaborators;
    collaborators.makeRecorder = &MacMicrophoneRecorder::makeAudioRecorder;
    collaborators.makeFilePath = &RecordingFiles::newDictationPath;
    return collaborators;
}

// Ready leaves the switch for the final return, which also catches a value outside the enum. With
// no default label, -Wswitch can point out a phase added later but not mapped.
MacDictationRecorder::Phase dictationPhase(MacMicrophoneRecorder::Phase phase) {
    switch (phase) {
    case MacMicrophoneRecorder::Phase::Ready:
        break;
    case MacMicrophoneRecorder::Phase::RequestingPermission:
        return MacDictationRecorder::Phase::requestingPermission;
    case MacMicrophoneRecorder::Phase::Recording:
        return MacDictationRecorder::Phase::recording;
    case MacMicrophoneRecorder::Phase::Paused:
        return MacDictationRecorder::Phase::paused;
    case MacMicrophoneRecorder::Phase::Review:
        return MacDictationRecorder::Phase::review;
    }
    return MacDictationRecorder::Phase::ready;
}

} // namespace

MacMicrophoneDictationRecorder::MacMicrophoneDictationRecorder(QObject *parent)
    : MacMicrophoneDictationRecorder(systemCollaborators(), parent) {}

MacMicrophoneDictationRecorder::MacMicrophoneDictationRecorder(
    MacMicrophoneRecorder::Collaborators collaborators, QObject *parent)
    : MacDictationRecorder(parent) {
    // Must come before the collaborators are moved into the recorder. It replaces any limit the
    // caller supplied.
    collaborators.maximumDuration = [] {
        return std::optional<double>(maximumSeconds);
    };
    // Parented to this object, so Qt deletes it as a child and no destructor has to.
    m_recorder = new MacMicrophoneRecorder(std::move(collaborators), this);
    // The recorder has stopped already; the session decides what follows.
    m_recorder->onDurationLimit = [this] {
        // The hook is looked up when the limit is reached, so it may be set or replaced after
        // construction, or left empty.
        if (onDurationLimit) {
            onDurationLimit();
        }
    };
    connect(m_recorder, &MacMicrophoneRecorder::changed, this, &MacDictationRecorder::changed);
    connect(m_recorder, &MacMicrophoneRecorder::phaseChanged, this,
            [this](MacMicrophoneRecorder::Phase phase) { Q_EMIT phaseChanged(dictationPhase(phase)); });
}

MacDictationRecorder::Phase MacMicrophoneDictationRecorder::phase() const {
    return dictationPhase(m_recorder->phase());
}

std::optional<QUrl> MacMicrophoneDictationRecorder::fileURL() const {
    const std::optional<QString> &path = m_recorder->fileURL();
    return path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt;
}

double MacMicrophoneDictationRecorder::duration() const {
    return m_recorder->duration();
}

std::optional<QString> MacMicrophoneDictationRecorder::error() const {
    return m_recorder->error();
}

QList<float> MacMicrophoneDictationRecorder::levels() const {
    return m_recorder->levels();
}

// Hands back the inner task itself, so awaiting it waits for the inner start with no extra
// coroutine between.
QCoro::Task<void> MacMicrophoneDictationRecorder::start() {
    return m_recorder->start();
}

void MacMicrophoneDictationRecorder::stop() {
    m_recorder->stop();
}

void MacMicrophoneDictationRecorder::stopPlayback() {
    m_recorder->stopPlayback();
}

void MacMicrophoneDictationRecorder::discard() {
    m_recorder->discard();
}
