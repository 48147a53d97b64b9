#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class ConfigServiceProtocol;
class MicrophoneCatalog;
class RecordingImporting;
class RecordingSession;
class UploadProgressTracker;
class PrivacyConsentManager;

// The capture and audio import sheets as routes of the main window: the
// screen each route shows and the model it shows over one library's home
// model and the app's recording session. Main thread only.
class RecordingSheetModels {
public:
    struct Collaborators {
        // The app's one recording session; without it the capture route has no model.
        RecordingSession *session = nullptr;
        MicrophoneCatalog *microphones = nullptr;
        const ConfigServiceProtocol *config = nullptr;
        PrivacyConsentManager *consent = nullptr;
        UploadProgressTracker *uploads = nullptr;
    };

    explicit RecordingSheetModels(Collaborators collaborators) : m_collaborators(collaborators) {}

    static QString captureRoute() { return QStringLiteral("capture"); }
    static QString audioImportRoute() { return QStringLiteral("audioImport"); }
    // The screens of the two routes (each presents its sheet over the root's sheet model).
    static QUrl captureScreen();
    static QUrl audioImportScreen();

    // The model of `route` saving through `home`, with `homeState` the home
    // view model (its busy flags): a CaptureViewModel for "capture", a
    // AudioImportViewModel for "audioImport" opened with a "path"; null
    // for any other route, for an import without a path and for a capture
    // without a session.
    std::unique_ptr<QObject> make(const QString &route, const QVariantMap &arguments,
                                  std::shared_ptr<RecordingImporting> home, QObject *homeState) const;

private:
    Collaborators m_collaborators;
};
