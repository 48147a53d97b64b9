/*
 * Adapts the capture area's recording session to what the app model and shell expect. Most calls
 * pass straight through; the real work is converting types at the border, from home model to
 * importer and from the app model's mode to the capture mode. Callbacks given here end up on the
 * session, which calls them, while its changed signal and the notch row model carry its state
 * outward.
 */
#include "RecordingSessionAdapter.h"

#include "app/model/HomeModelProtocol.h"
#include "capture/RecordingImporting.h"
#include "capture/RecordingSession.h"
#include "platform/core/Log.h"
#include "recording_ui/RecordingNotchRowModel.h"

// Member order matters twice: the session must exist before the row model takes a reference to it,
// and must outlast it on destruction. A null session is not allowed.
RecordingSessionAdapter::RecordingSessionAdapter(std::unique_ptr<RecordingSession> session)
    : m_session(std::move(session)), m_notchRow(std::make_unique<RecordingNotchRowModel>(*m_session)) {}

RecordingSessionAdapter::~RecordingSessionAdapter() = default;

QCoro::Task<void> RecordingSessionAdapter::start(std::shared_ptr<HomeModelProtocol> home,
                                                 bool showPanelIfBusy, std::optional<RecordingMode> mode) {
    // The cast succeeds only if the home object also implements RecordingImporting; a null `home`
    // gives null as well and takes the same early exit.
    std::shared_ptr<RecordingImporting> importer = std::dynamic_pointer_cast<RecordingImporting>(home);
    if (!importer) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Recording"),
                    QStringLiteral("The home model cannot import audio: no recording started"));
        co_return;
    }
    // The app model's mode is its own type; the session takes the capture's (`::RecordingMode`).
    std::optional<::RecordingMode> captureMode;
    // Meeting maps to Meeting and any other given mode to VoiceNote. When the caller names none,
    // captureMode stays empty and the session receives that.
    if (mode) {
        captureMode = *mode == RecordingMode::Meeting ? ::RecordingMode::Meeting : ::RecordingMode::VoiceNote;
    }
    // The session takes over the importer pointer, yet `home` remains in this coroutine's frame
    // and keeps the model alive until the awaited start ends.
    QCoro::Task<void> starting = m_session->start(std::move(importer), showPanelIfBusy, captureMode);
    co_await std::move(starting);
}

bool RecordingSessionAdapter::isBusy() const {
    return m_session->isBusy();
}

void RecordingSessionAdapter::stopForSignOut() {
    m_session->stopForSignOut();
}

void RecordingSessionAdapter::offerLeftoverRecordings(
    std::function<std::shared_ptr<HomeModelProtocol>()> makeHome) {
    // Both tests come before makeHome, whose call may create a home model. When they pass,
    // makeHome must be callable: an empty std::function would throw.
    if (m_session->isBusy() || !m_session->hasLeftoverRecordings()) {
        return;
    }
    // A home model that cannot import ends the offer silently, unlike start(), which logs it.
    if (std::shared_ptr<RecordingImporting> importer =
            std::dynamic_pointer_cast<RecordingImporting>(makeHome())) {
        m_session->offerLeftoverRecordings(std::move(importer));
    }
}

void RecordingSessionAdapter::setCanStartCapture(std::function<bool()> canStart) {
    m_session->canStartCapture = std::move(canStart);
}

void RecordingSessionAdapter::setShowInNotch(std::function<bool(std::function<void()>)> show) {
    m_session->showInNotch = std::move(show);
}

void RecordingSessionAdapter::setHideFromNotch(std::function<void()> hide) {
    m_session->hideFromNotch = std::move(hide);
}

// Converted to QObject * explicitly so that the variant stores that type and readers need not know
// the row model's class. Ownership stays with the adapter.
QVariant RecordingSessionAdapter::notchRowView() const {
    return QVariant::fromValue<QObject *>(m_notchRow.get());
}

// The callback carries no details of the change; observers read the state again through the
// getters.
QMetaObject::Connection RecordingSessionAdapter::observeChanges(const QObject *context,
                                                                std::function<void()> onChange) {
    return QObject::connect(m_session.get(), &RecordingSession::changed, context, std::move(onChange));
}

bool RecordingSessionAdapter::isSaving() const {
    return m_session->isSaving();
}

bool RecordingSessionAdapter::isCapturing() const {
    return m_session->isCapturing();
}

void RecordingSessionAdapter::showPanel() {
    m_session->showPanel();
}

void RecordingSessionAdapter::discard() {
    m_session->discard();
}
