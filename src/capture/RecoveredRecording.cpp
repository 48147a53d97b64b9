#include "RecoveredRecording.h"

#include "platform/audio/RecordingFiles.h"
#include "platform/core/Log.h"

RecoveredRecording::RecoveredRecording(QString path) : m_path(std::move(path)) {}

RecoveredRecording::~RecoveredRecording() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

std::optional<QString> RecoveredRecording::failure() {
    // A file that could not be completed is still offered as it is: the
    // player and the import read what they can of it.
    return std::nullopt;
}

void RecoveredRecording::stop() {
    if (m_worker.joinable()) {
        return;
    }
    m_worker = std::thread([path = m_path, done = m_completed] {
        try {
            RecordingFiles::completeLeftover(path);
        } catch (const std::exception &error) {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Recording"),
                        QStringLiteral("A recovered recording stays as it was: ") + QString::fromUtf8(error.what()));
        }
        done.complete();
    });
}
