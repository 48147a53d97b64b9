/*
 * Maps the two sheet routes to their QML screens and builds the matching view model on request.
 * Each call to make() creates a new object that the caller owns, and a missing requirement gives
 * null instead of a half-equipped model.
 */
#include "recording_ui/RecordingSheetModels.h"

#include "capture/RecordingImporting.h"
#include "recording_ui/AudioImportViewModel.h"
#include "recording_ui/CaptureViewModel.h"

QUrl RecordingSheetModels::captureScreen() {
    return QUrl(QStringLiteral("qrc:/Corvane/RecordingUi/qml/CaptureRoute.qml"));
}

QUrl RecordingSheetModels::audioImportScreen() {
    return QUrl(QStringLiteral("qrc:/Corvane/RecordingUi/qml/AudioImportRoute.qml"));
}

std::unique_ptr<QObject> RecordingSheetModels::make(const QString &route, const QVariantMap &arguments,
                                                    std::shared_ptr<RecordingImporting> home,
                                                    QObject *homeState) const {
    if (!home) {
        return nullptr;
    }
    const Collaborators &c = m_collaborators;
    if (route == captureRoute()) {
        if (!c.session) {
            return nullptr;
        }
        // The microphone catalog is passed on as a pointer and may be null; only the session is
        // required here.
        return std::make_unique<CaptureViewModel>(*c.session, c.microphones, std::move(home), homeState);
    }
    if (route == audioImportRoute()) {
        const QString path = arguments.value(QStringLiteral("path")).toString();
        // These three collaborators are dereferenced below, so each must be present. A missing
        // "path" reads as an empty string and is refused too.
        if (path.isEmpty() || !c.config || !c.consent || !c.uploads) {
            return nullptr;
        }
        return std::make_unique<AudioImportViewModel>(std::move(home), homeState, path, *c.config, *c.consent,
                                                      *c.uploads);
    }
    return nullptr;
}
