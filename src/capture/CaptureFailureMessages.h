#pragma once

#include <string>

// The texts a sink stops a recording with (UTF-8). Three of them hold a "%@"
// for the description of the error that caused the failure.
struct CaptureFailureMessages {
    std::string microphoneSilent;
    std::string writeFailed;
    std::string streamInterrupted;
    std::string clockChanged;
    std::string lateAudio;
    std::string processingFailed;

    // Each text looked up once in the current language.
    static CaptureFailureMessages localized();

    // `text` with its "%@" replaced by `argument`.
    static std::string format(const std::string &text, const std::string &argument);
};
