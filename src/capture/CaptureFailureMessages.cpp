/*
 * Prepares the failure texts as plain UTF-8 strings before anything goes wrong, so that reporting
 * a failure later needs only format() and no lookup. A language change after localized() doesn't
 * reach an existing set.
 */
#include "CaptureFailureMessages.h"

#include "services/L10n.h"

namespace {

std::string text(const char *key, const char *english) {
    return L10n::text(QString::fromUtf8(key), QString::fromUtf8(english)).toStdString();
}

} // namespace

CaptureFailureMessages CaptureFailureMessages::localized() {
    CaptureFailureMessages messages;
    messages.microphoneSilent = text(
        "mac.recording.error.microphoneSilent",
        "The microphone stopped delivering audio. Save this recording and check your input device before "
        "starting again.");
    messages.writeFailed =
        text("mac.recording.error.writeFailed",
             "Couldn’t write all the audio. Try exporting the recording captured so far. %@");
    messages.streamInterrupted = text("mac.recording.error.streamInterrupted",
                                      "Meeting capture was interrupted. Save the audio captured so far. %@");
    messages.clockChanged = text("mac.recording.error.clockChanged",
                                 "The audio clock changed. Save this recording and start a new one.");
    messages.lateAudio =
        text("mac.recording.error.lateAudio",
             "Audio arrived too late to keep the sources synchronized. Save this recording and "
             "start a new one.");
    messages.processingFailed = text("mac.recording.error.processingFailed",
                                     "Couldn’t process meeting audio. Save the audio captured so far. %@");
    return messages;
}

// Replaces the first placeholder only: "Failed. %@" with "Disk full" gives "Failed. Disk full". A
// text without one comes back unchanged and the argument is dropped. The argument is inserted
// after the search, so a "%@" inside it stays as it is.
std::string CaptureFailureMessages::format(const std::string &text, const std::string &argument) {
    const auto at = text.find("%@");
    if (at == std::string::npos) {
        return text;
    }
    std::string result = text;
    result.replace(at, 2, argument);
    return result;
}
