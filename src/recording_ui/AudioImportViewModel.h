#pragma once

#include "home/AudioImportLimits.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class ConfigServiceProtocol;
class RecordingImporting;
class UploadProgressTracker;
class PrivacyConsentManager;

// The sheet that turns one audio file from disk into a note: it measures the
// file when shown, holds it against the size and length limits of the remote
// configuration, asks for the AI-processing consent when it is missing, hands
// the file to the home model's import and follows the upload that import
// starts. A failed import keeps its message in the sheet; a successful one
// closes the sheet.
//
// `homeState` is the home model as an object with the boolean properties
// "isRefreshing" and "isMutating" (and their change signals). Main thread only.
class AudioImportViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString detailsText READ detailsText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool importEnabled READ importEnabled NOTIFY changed)
    Q_PROPERTY(bool cancelEnabled READ cancelEnabled NOTIFY changed)
    Q_PROPERTY(bool canDismiss READ cancelEnabled NOTIFY changed)
    // "fraction" (a bar at progressValue) or "indeterminate".
    Q_PROPERTY(QString progressKind READ progressKind NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
    Q_PROPERTY(bool consentShown READ consentShown NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    using Measure = std::function<QCoro::Task<AudioImportLimits::Details>(QString path)>;

    AudioImportViewModel(std::shared_ptr<RecordingImporting> home, QObject *homeState, QString path,
                         const ConfigServiceProtocol &config, PrivacyConsentManager &consent,
                         UploadProgressTracker &uploads, QObject *parent = nullptr);
    ~AudioImportViewModel() override;

    // How the file is measured; default: AudioImportLimits::Details::load.
    Measure measureFile;
    // The wait before the consent question comes up.
    int consentDelayMs = 300;

    QString fileName() const;
    const std::optional<AudioImportLimits::Details> &details() const { return m_details; }
    QString detailsText() const;
    QString notice() const;
    bool working() const { return m_working; }
    bool importEnabled() const;
    bool cancelEnabled() const { return !m_working; }
    QString progressKind() const;
    double progressValue() const;
    QString progressLabel() const;
    bool consentShown() const;
    QVariantMap texts() const;

    // The limits in force: the configured size (100 MB without configuration) and length.
    AudioImportLimits limits() const;
    // Asks for an audio file with a non-modal open dialog filtered to audio;
    // `chosen` gets its path (the main window then opens the sheet for it).
    static void chooseAudioFile(std::function<void(const QString &path)> chosen);
    // The dialog's filter: the audio types the import reads.
    static QString audioFileFilter();

    // "12.3 MB · 5 min, 30 sec"; empty when nothing was measured.
    static QString detailsLine(const AudioImportLimits::Details &details);

    // Measures the file (when the sheet is shown).
    Q_INVOKABLE void measure();
    Q_INVOKABLE void requestImport();
    Q_INVOKABLE void acceptConsent();
    Q_INVOKABLE void dismissConsent();
    Q_INVOKABLE void cancel();

    QCoro::Task<void> performImport();
    QCoro::Task<void> measuring();

Q_SIGNALS:
    void changed();
    void dismissRequested();

private:
    std::optional<QUuid> newUpload() const;
    bool homeBusy() const;

    std::shared_ptr<RecordingImporting> m_home;
    QPointer<QObject> m_homeState;
    QString m_path;
    const ConfigServiceProtocol &m_config;
    PrivacyConsentManager &m_consent;
    UploadProgressTracker &m_uploads;
    bool m_working = false;
    std::optional<QString> m_error;
    std::optional<AudioImportLimits::Details> m_details;
    std::optional<QUuid> m_uploadBefore;
};
