/*
 * Reports a dictation failure as one of three codes, fixed at construction, and also answers
 * whether the recording should be discarded.
 */
#pragma once

#include "dictation/MacDictationFailure.h"
#include "platform/core/AppError.h"

// A recording without speech or without usable audio.
class MacDictationError : public AppError, public MacDictationFailure {
public:
    enum class Code { simulatedFailure, noSpeech, invalidAudio };

    explicit MacDictationError(Code code) : m_code(code) {}

    Code code() const { return m_code; }
    QString localizedDescription() const override;
    bool discardsRecording() const override;

private:
    Code m_code;
};
