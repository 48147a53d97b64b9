/*
 * Lets the app model and the shell drive one recording session through their own interfaces.
 * Starting and offering leftovers first turn the home model into the importer the session needs,
 * and do nothing with the session if it is not one. The notch row model reads the same session,
 * and the hooks are stored directly on it, so the adapter itself holds only these two objects.
 */
#include "MacRecordingSessionAdapter.h"

#include "app/model/MacHomeModelProtocol.h"
#include "capture/MacRecordingImporting.h"
#include "capture/MacRecordingSession.h"
#include "platform/core/Log.h"
#include "recording_ui/MacRecordingNotchRowModel.h"

// The row model is built from m_session, since the parameter has already been moved from. This
// relies on m_session being declared first, and the session must not be null.
MacRecordingSessionAdapter::MacRecordingSessionAdapter(std::unique_ptr<MacRecordingSession> session)
    : m_session(std::move(session)), m_notchRow(std::make_unique<MacRecordingNotchRowModel>(*m_session)) {}

// Defined here because the header only forward-declares both owned types, and unique_ptr needs
// them complete to delete them.
MacRecordingSessionAdapter::~MacRecordingSessionAdapter() = default;

QCoro::Task<void> MacRecordingSessionAdapter::start(std::shared_ptr<MacHomeModelProtocol> home,
                                                    bool showPanelIfBusy, std::optional<RecordingMode> mode) {
    // The importer shares ownership with `home`, which the coroutine keeps until it finishes, so
    // the home model survives the whole wait.
    std::shared_ptr<MacRecordingImporting> importer = std::dynamic_pointer_cast<MacRecordingImporting>(home);
    if (!importer) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Recording"),
                    QStringLiteral("The home model cannot import audio: no recording started"));
        // The task completes normally here; the caller gets no error, only the log line.
        co_return;
    }
    // No mode stays no mode, leaving the choice to the session. A given mode becomes Meeting only
    // if it is Meeting, otherwise VoiceNote.
    std::optional<MacRecordingMode> captureMode;
    if (mode) {
        captureMode =
            *mode == RecordingMode::Meeting ? MacRecordingMode::Meeting : MacRecordingMode::VoiceNote;
    }
    QCoro::Task<void> starting = m_session->start(std::move(importer), showPanelIfBusy, captureMode);
    co_await std::move(starting);
}

bool MacRecordingSessionAdapter::isBusy() const {
    return m_session->isBusy();
}

void MacRecordingSessionAdapter::stopForSignOut() {
    m_session->stopForSignOut();
}

void MacRecordingSessionAdapter::offerLeftoverRecordings(
    std::function<std::shared_ptr<MacHomeModelProtocol>()> makeHome) {
    // Checked before makeHome runs, so no home model is made while the session is busy or when
    // there is nothing to offer.
    if (m_session->isBusy() || !m_session->hasLeftoverRecordings()) {
        return;
    }
    if (std::shared_ptr<MacRecordingImporting> importer =
            std::dynamic_pointer_cast<MacRecordingImporting>(makeHome())) {
        m_session->offerLeftoverRecordings(std::move(importer));
    }
}

void MacRecordingSessionAdapter::setCanStartCapture(std::function<bool()> canStart) {
    m_session->canStartCapture = std::move(canStart);
}

void MacRecordingSessionAdapter::setShowInNotch(std::function<bool(std::function<void()>)> show) {
    m_session->showInNotch = std::move(show);
}

void MacRecordingSessionAdapter::setHideFromNotch(std::function<void()> hide) {
    m_session->hideFromNotch = std::move(hide);
}

QVariant MacRecordingSessionAdapter::notchRowView() const {
    // The variant holds a plain pointer typed as QObject *, without ownership; it is good only
    // while this adapter lives.
    return QVariant::fromValue<QObject *>(m_notchRow.get());
}

QMetaObject::Connection MacRecordingSessionAdapter::observeChanges(const QObject *context,
                                                                   std::function<void()> onChange) {
    return QObject::connect(m_session.get(), &MacRecordingSession::changed, context, std::move(onChange));
}

bool MacRecordingSessionAdapter::isSaving() const {
    return m_session->isSaving();
}

bool MacRecordingSessionAdapter::isCapturing() const {
    return m_session->isCapturing();
}

void MacRecordingSessionAdapter::showPanel() {
    m_session->showPanel();
}

void MacRecordingSessionAdapter::discard() {
    m_session->discard();
}
