/*
 * Lets the user pick a destination for an audio file and copies the file there. The two steps are
 * separate: the dialog reports its choice through a callback, and copy does the file work.
 */
#include "recording_ui/RecordingExport.h"

#include "services/L10n.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace RecordingExport {

void chooseFile(const QString &dialogTitle, const QString &suggestedName,
                std::function<void(const QUrl &)> chosen) {
    auto *dialog = new QFileDialog(nullptr, dialogTitle,
                                   QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggestedName);
    QObject::connect(dialog, &QFileDialog::urlSelected, dialog,
                     [chosen = std::move(chosen)](const QUrl &url) { chosen(url); });
    // Returns at once, so whatever `chosen` refers to must live until the dialog closes. The
    // dialog then deletes itself, and the callback goes with it.
    dialog->open();
}

std::optional<bool> copy(const QString &source, const QUrl &destination) {
    const QString target = destination.toLocalFile();
    // A destination that is not a local file has an empty local path. The same-path test must come
    // before the removal below, which would otherwise delete the source.
    if (source.isEmpty() || target.isEmpty() ||
        QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath()) {
        return std::nullopt;
    }
    // QFile::copy does not overwrite, so an existing file is removed first. If that fails, the
    // copy fails too and false is returned.
    QFile::remove(target);
    return QFile::copy(source, target);
}

QString failureText() {
    return L10n::text("mac.recording.error.exportFailed", "Couldn\u2019t export the audio.");
}

} // namespace RecordingExport
