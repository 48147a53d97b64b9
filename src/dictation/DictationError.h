#pragma once

#include "dictation/DictationFailure.h"
#include "platform/core/AppError.h"

// A recording without speech or without usable audio.
class DictationError : public AppError, public DictationFailure {
public:
    enum class Code { simulatedFailure, noSpeech, invalidAudio };

    explicit DictationError(Code code) : m_code(code) {}

    Code code() const { return m_code; }
    QString localizedDescription() const override;
    bool discardsRecording() const override;

private:
    Code m_code;
};
