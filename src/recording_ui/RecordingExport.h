#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// Saving a copy of a recording's audio file where the user chooses.
namespace RecordingExport {

// Opens a save dialog (not blocking) in the music folder with `suggestedName`;
// `chosen` gets the address picked, if any.
void chooseFile(const QString &dialogTitle, const QString &suggestedName,
                std::function<void(const QUrl &)> chosen);

// Copies `source` to the local file `destination`, replacing it: true when
// copied, false when the copy failed, nothing when there is nothing to do
// (no source, no local destination, or the destination is the source).
std::optional<bool> copy(const QString &source, const QUrl &destination);

// "Couldn't export the audio."
QString failureText();

} // namespace RecordingExport
