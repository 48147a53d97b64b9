/*
 * Turns a route name and its arguments into the view model for that screen, and names the QML file
 * of each screen. A null result means that the route is unknown or something it needs is absent.
 */
#include "recording_ui/MacRecordingSheetModels.h"

#include "capture/MacRecordingImporting.h"
#include "recording_ui/MacAudioImportViewModel.h"
#include "recording_ui/MacCaptureViewModel.h"

QUrl MacRecordingSheetModels::captureScreen() {
    return QUrl(QStringLiteral("qrc:/Corvane/RecordingUi/qml/CaptureRoute.qml"));
}

QUrl MacRecordingSheetModels::audioImportScreen() {
    return QUrl(QStringLiteral("qrc:/Corvane/RecordingUi/qml/AudioImportRoute.qml"));
}

std::unique_ptr<QObject> MacRecordingSheetModels::make(const QString &route, const QVariantMap &arguments,
                                                       std::shared_ptr<MacRecordingImporting> home,
                                                       QObject *homeState) const {
    if (!home) {
        return nullptr;
    }
    const Collaborators &c = m_collaborators;
    // Capture needs a session; the microphones are handed on without a check. `home` is moved only
    // in the branch that builds a model.
    if (route == captureRoute()) {
        if (!c.session) {
            return nullptr;
        }
        return std::make_unique<MacCaptureViewModel>(*c.session, c.microphones, std::move(home), homeState);
    }
    if (route == audioImportRoute()) {
        const QString path = arguments.value(QStringLiteral("path")).toString();
        // A missing "path" argument converts to an empty string and is refused like an empty one.
        // The three collaborators are checked here because they are dereferenced below.
        if (path.isEmpty() || !c.config || !c.consent || !c.uploads) {
            return nullptr;
        }
        return std::make_unique<MacAudioImportViewModel>(std::move(home), homeState, path, *c.config, *c.consent,
                                                         *c.uploads);
    }
    return nullptr;
}
