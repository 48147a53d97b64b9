#pragma once

#include "platform/core/AppError.h"

// A failure of the audio layer: opening or writing a recording file, converting
// samples, or talking to the sound server. The description is readable as it
// is and is shown inside the capture failure texts.
class AudioError : public AppError {
public:
    enum class Code {
        fileOpen,    // the file could not be created or opened
        fileWrite,   // encoding or writing failed
        corruptData, // the input could not be understood or converted
        server,      // the sound server refused or failed
        noDevice,    // the requested device does not exist
    };

    AudioError(Code code, QString description);
    Code code() const { return m_code; }

private:
    Code m_code;
};
