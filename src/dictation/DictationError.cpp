#include "dictation/DictationError.h"

#include "services/L10n.h"

QString DictationError::localizedDescription() const {
    switch (m_code) {
    case Code::simulatedFailure:
        return L10n::text(
            QStringLiteral("mac.dictation.error.simulatedFailure"),
            QStringLiteral("Simulated server failure. Change the simulation to Success and retry."));
    case Code::noSpeech:
        return L10n::text(QStringLiteral("mac.dictation.error.noSpeech"),
                          QStringLiteral("No speech was returned. Try another recording."));
    case Code::invalidAudio:
        return L10n::text(QStringLiteral("mac.dictation.error.invalidAudio"),
                          QStringLiteral("The recording is unavailable. Please record again."));
    }
    return {};
}

bool DictationError::discardsRecording() const {
    return m_code == Code::noSpeech;
}
