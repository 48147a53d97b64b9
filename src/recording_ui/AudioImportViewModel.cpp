/*
 * Takes one audio file from measurement to upload. measure() fills m_details, from which
 * detailsText(), notice() and importEnabled() follow; requestImport() leads to performImport(), at
 * once or as the consent manager's pending action. The view's values are computed on demand from
 * m_working, m_error, m_details and the objects passed in, and the one signal changed() announces
 * new ones. The object may be deleted while a coroutine waits, so both coroutines check a QPointer
 * to it before touching members again.
 */
#include "recording_ui/AudioImportViewModel.h"

#include "capture/RecordingImporting.h"
#include "home/UploadProgressTracker.h"
#include "recording_ui/HomeBusyChanges.h"
#include "services/ConfigServiceProtocol.h"
#include "services/L10n.h"
#include "services/PrivacyConsentManager.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLocale>
#include <QTimer>
#include <cmath>

namespace {

using L10n::text;

// "1 hr, 5 min" from an hour on, else "5 min, 30 sec"; units that are zero
// are left out unless all are.
std::optional<QString> lengthText(double seconds) {
    // NaN, infinity and negative lengths have no text, and the upper bound keeps llround() within
    // qint64.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 9.0e15) {
        return std::nullopt;
    }
    const qint64 whole = qint64(std::llround(seconds));
    const bool hours = seconds >= 3600;
    const qint64 big = hours ? whole / 3600 : whole / 60;
    // From an hour on, leftover seconds are dropped: 3905 gives 3905 / 3600 = 1 hr and 65 % 60 = 5
    // min, and the last 5 seconds go unsaid.
    const qint64 small = hours ? (whole / 60) % 60 : whole % 60;
    const QString bigUnit = hours ? QStringLiteral("%1 hr") : QStringLiteral("%1 min");
    const QString smallUnit = hours ? QStringLiteral("%1 min") : QStringLiteral("%1 sec");
    QStringList parts;
    if (big > 0) {
        parts.append(bigUnit.arg(big));
    }
    // A zero is written only when nothing else was: 7200 reads "2 hr", while 0.3 reads "0 sec"
    // instead of an empty text.
    if (small > 0 || parts.isEmpty()) {
        parts.append(smallUnit.arg(small));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The configuration, the consent manager and the upload tracker are held by reference and must
// outlive this object. The home model is shared, and `homeState` may go away earlier.
AudioImportViewModel::AudioImportViewModel(std::shared_ptr<RecordingImporting> home, QObject *homeState,
                                           QString path, const ConfigServiceProtocol &config,
                                           PrivacyConsentManager &consent, UploadProgressTracker &uploads,
                                           QObject *parent)
    : QObject(parent), measureFile(&AudioImportLimits::Details::load), m_home(std::move(home)),
      m_homeState(homeState), m_path(std::move(path)), m_config(config), m_consent(consent),
      m_uploads(uploads) {
    // The progress getters read the tracker directly, so its changes have to be passed on for the
    // view to read them again.
    connect(&m_uploads, &UploadProgressTracker::changed, this, &AudioImportViewModel::changed);
    connect(&m_consent, &PrivacyConsentManager::showPrivacyAlertChanged, this,
            &AudioImportViewModel::changed);
    forwardHomeBusyChanges(m_homeState, this);
}

AudioImportViewModel::~AudioImportViewModel() = default;

QString AudioImportViewModel::audioFileFilter() {
    return text("mac.recording.import.fileFilter", "Audio files") +
           QStringLiteral(" (*.m4a *.mp3 *.wav *.aac *.flac *.ogg *.oga *.opus *.aif *.aiff *.caf *.webm *.mp4)");
}

void AudioImportViewModel::chooseAudioFile(std::function<void(const QString &path)> chosen) {
    auto *dialog = new QFileDialog(nullptr, text("mac.recording.import.title", "Import audio"),
                                   QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                   audioFileFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // open() returns at once and the choice arrives here later. When the dialog is cancelled,
    // `chosen` is not called.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString &path) { chosen(path); });
    dialog->open();
}

QString AudioImportViewModel::fileName() const {
    return QFileInfo(m_path).fileName();
}

QString AudioImportViewModel::detailsLine(const AudioImportLimits::Details &details) {
    QStringList parts;
    if (details.bytes) {
        // The SI format counts in thousands, so 12,300,000 bytes read as 12.3 MB.
        parts.append(L10n::displayLocale().formattedDataSize(*details.bytes, 1, QLocale::DataSizeSIFormat));
    }
    if (details.seconds) {
        // A length that lengthText() refuses is left out, and the line then shows the size alone.
        if (const std::optional<QString> length = lengthText(*details.seconds)) {
            parts.append(*length);
        }
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString AudioImportViewModel::detailsText() const {
    return m_details ? detailsLine(*m_details) : QString();
}

AudioImportLimits AudioImportViewModel::limits() const {
    return AudioImportLimits::fromConfig(m_config);
}

QString AudioImportViewModel::notice() const {
    // The message of a failed import goes before the one about limits.
    if (m_error) {
        return *m_error;
    }
    if (m_details) {
        return limits().message(*m_details).value_or(QString());
    }
    return QString();
}

// A home model that is gone, or that lacks the properties, counts as not busy.
bool AudioImportViewModel::homeBusy() const {
    return m_homeState &&
           (m_homeState->property("isRefreshing").toBool() || m_homeState->property("isMutating").toBool());
}

// Stays false until the file has been measured. An earlier m_error does not block it, so a failed
// import can be tried again.
bool AudioImportViewModel::importEnabled() const {
    return !m_working && !homeBusy() && m_details && !limits().message(*m_details);
}

// An upload counts as this import's when its id differs from the one performImport() noted at its
// start, so the answer means something only from then on.
std::optional<QUuid> AudioImportViewModel::newUpload() const {
    const std::optional<QUuid> latest = m_uploads.latest();
    if (latest && latest != m_uploadBefore) {
        return latest;
    }
    return std::nullopt;
}

QString AudioImportViewModel::progressKind() const {
    const std::optional<QUuid> upload = newUpload();
    const std::optional<double> fraction = upload ? m_uploads.fraction(*upload) : std::nullopt;
    // At 0.4 the bar shows the fraction; at 1 it turns indeterminate again, because the import can
    // still be running after the last byte is sent.
    return fraction && *fraction < 1 ? QStringLiteral("fraction") : QStringLiteral("indeterminate");
}

double AudioImportViewModel::progressValue() const {
    const std::optional<QUuid> upload = newUpload();
    const std::optional<double> fraction = upload ? m_uploads.fraction(*upload) : std::nullopt;
    return fraction ? std::clamp(*fraction, 0.0, 1.0) : 0.0;
}

QString AudioImportViewModel::progressLabel() const {
    const std::optional<QUuid> upload = newUpload();
    const std::optional<double> fraction = upload ? m_uploads.fraction(*upload) : std::nullopt;
    if (!fraction) {
        return text("mac.recording.import.uploading", "Uploading audio\u2026");
    }
    return UploadProgressTracker::label(std::optional<double>(std::min(*fraction, 1.0)));
}

bool AudioImportViewModel::consentShown() const {
    return m_consent.showPrivacyAlert();
}

QVariantMap AudioImportViewModel::texts() const {
    return {
        {QStringLiteral("title"), text("mac.recording.import.title", "Import audio")},
        {QStringLiteral("message"),
         text("mac.recording.import.message",
              "Your audio will be uploaded to create a transcript and summary. A copy is kept on this computer if "
              "the upload needs to be retried.")},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("import"), text("mac.recording.import.button", "Import")},
        {QStringLiteral("consentTitle"), text("mac.recording.consent.title", "AI processing")},
        {QStringLiteral("consentMessage"),
         text("mac.recording.consent.message",
              "Your audio and note content will be sent to our services for transcription and AI processing.")},
        {QStringLiteral("continue"), L10n::text(QStringLiteral("landing.continue"))},
    };
}

void AudioImportViewModel::measure() {
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without it, so QML need not wait.
    measuring();
}

QCoro::Task<void> AudioImportViewModel::measuring() {
    QPointer<AudioImportViewModel> self(this);
    QCoro::Task<AudioImportLimits::Details> loading = measureFile(m_path);
    const AudioImportLimits::Details measured = co_await std::move(loading);
    if (!self) {
        co_return;
    }
    m_details = measured;
    Q_EMIT changed();
}

void AudioImportViewModel::requestImport() {
    if (!importEnabled()) {
        return;
    }
    if (m_consent.needsConsent()) {
        QPointer<AudioImportViewModel> self(this);
        // The consent manager keeps this action and may outlive the sheet, so it holds a QPointer
        // and does nothing once the sheet is gone.
        m_consent.setPendingAction([self] {
            if (self) {
                self->performImport();
            }
        });
        QPointer<PrivacyConsentManager> consent(&m_consent);
        // The timer hangs on the consent manager, not on this object: closing the sheet during the
        // delay does not call the question off.
        QTimer::singleShot(consentDelayMs, &m_consent, [consent] {
            if (consent) {
                consent->presentPrivacyAlert();
            }
        });
        return;
    }
    performImport();
}

void AudioImportViewModel::acceptConsent() {
    m_consent.accept();
}

void AudioImportViewModel::dismissConsent() {
    m_consent.dismiss();
}

void AudioImportViewModel::cancel() {
    // A running import cannot be cancelled from here; the sheet stays open until it ends.
    if (!m_working) {
        Q_EMIT dismissRequested();
    }
}

QCoro::Task<void> AudioImportViewModel::performImport() {
    // The consent's pending action comes here without passing importEnabled(), so a second start
    // is stopped here.
    if (m_working) {
        co_return;
    }
    QPointer<AudioImportViewModel> self(this);
    // This copy keeps the home model alive through the waits even if the sheet and its own pointer
    // go away.
    std::shared_ptr<RecordingImporting> home = m_home;
    // Noted before the import starts; taken later, it could already be the new upload, and
    // newUpload() would find none.
    m_uploadBefore = m_uploads.latest();
    m_working = true;
    Q_EMIT changed();
    const AudioImportLimits current = limits();
    // Measured anew, since the file may have changed on disk after the sheet first measured it.
    QCoro::Task<AudioImportLimits::Details> loading = measureFile(m_path);
    const AudioImportLimits::Details fresh = co_await std::move(loading);
    if (!self) {
        co_return;
    }
    if (const std::optional<QString> refusal = current.message(fresh)) {
        m_error = refusal;
        m_working = false;
        Q_EMIT changed();
        co_return;
    }
    bool imported = false;
    bool failed = false;
    try {
        QCoro::Task<bool> importing = home->importAudio(m_path, std::nullopt);
        imported = co_await std::move(importing);
    } catch (const std::exception &) {
        // The import's own message, when it left one, is shown below.
        failed = true;
    }
    // With the sheet gone, the home model's error is neither read nor cleared.
    if (!self) {
        co_return;
    }
    if (imported) {
        // The working state ends before the request to close, so whoever handles it finds
        // cancelEnabled() true.
        m_working = false;
        Q_EMIT changed();
        Q_EMIT dismissRequested();
        co_return;
    }
    m_error = home->actionError();
    // An exception without a message gets a general text. A plain false without one leaves m_error
    // empty, and the sheet is ready again with no import error shown.
    if (failed && !m_error) {
        m_error = text("mac.recording.error.importFailed", "Couldn\u2019t import this audio file.");
    }
    // Cleared only after the copy above: the message now belongs to this sheet and does not linger
    // in the home model.
    home->clearActionError();
    m_working = false;
    Q_EMIT changed();
}
