#pragma once

// Implemented by dictation errors that can tell whether the recording is still
// worth a retry. Errors without it keep the recording.
class DictationFailure {
public:
    virtual ~DictationFailure() = default;
    // True when the recording itself is worthless and should be dropped.
    virtual bool discardsRecording() const = 0;
};
