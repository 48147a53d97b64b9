/*
 * Puts together a dictation session for the desktop and exposes it through the interfaces of the
 * app model and the shell. Creation runs from the desktop services, through the choice between
 * simulated and real backend and recorder, to a session that holds pointers into those services.
 * The adapter then owns both halves and must release the session before the services. Everything
 * after creation is forwarding: calls reach the session directly, and its signals reach observers
 * through one shared callback.
 */
#include "MacDictationSessionAdapter.h"

#include "app/model/MacMicrophoneDictationRecorder.h"
#include "dictation/APIMacDictationBackend.h"
#include "dictation/MacDictationClipboard.h"
#include "dictation/MacDictationInsertion.h"
#include "dictation/MacDictationSession.h"
#include "dictation/MacDictationStore.h"
#include "dictation/SimulatedDictationCapture.h"
#include "dictation/SimulatedMacDictationBackend.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/audio/RecordingFiles.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/desktop/AtSpiAccessibilityReader.h"
#include "platform/desktop/EwmhWindowFocusReader.h"
#include "platform/desktop/LogindSessionLockState.h"
#include "platform/desktop/OwnEventWindow.h"
#include "platform/desktop/QtClipboardBackend.h"
#include "platform/desktop/XInputGlobalMonitor.h"
#include "platform/desktop/XTestKeystrokePoster.h"

namespace {

// The desktop services the session's shortcut and insertion point into.
class DesktopDictation : public MacDictationSessionAdapter::Keepalive {
public:
    // Declaration order below decides construction order, not this list. `ownEvents` has to exist
    // before its address goes to `monitor` and `poster`, and `insertion` comes last because it
    // takes the window reader, the accessibility reader, the lock state, and a transport made from
    // `poster` and `clipboard`. Keep a new member above whatever is constructed from it.
    DesktopDictation()
        : monitor(&ownEvents), shortcut(monitor), poster(&ownEvents),
          clipboard(clipboardBackend, SystemClock::shared(), SystemSleeper::shared()),
          insertion(windows, accessibility, lock,
                    MacDictationPasteTransport::withDefaults(poster, clipboard, SystemSleeper::shared()),
                    SystemClock::shared()) {}

    OwnEventWindow ownEvents;
    XInputGlobalMonitor monitor;
    MacDictationShortcut shortcut;
    XTestKeystrokePoster poster;
    QtClipboardBackend clipboardBackend;
    MacDictationClipboard clipboard;
    EwmhWindowFocusReader windows;
    AtSpiAccessibilityReader accessibility;
    LogindSessionLockState lock;
    MacDictationInsertion insertion;
};

} // namespace

// `m_borrowed` is declared ahead of `m_session` in the class, so on destruction the session goes
// first and its borrowed pointers do not dangle. A session that borrows nothing can leave
// `borrowed` empty, but the session itself is required.
MacDictationSessionAdapter::MacDictationSessionAdapter(std::unique_ptr<MacDictationSession> session,
                                                       std::unique_ptr<Keepalive> borrowed)
    : m_borrowed(std::move(borrowed)), m_session(std::move(session)) {}

// Kept out of the header so that MacDictationSession is a complete type where its unique_ptr
// deletes it.
MacDictationSessionAdapter::~MacDictationSessionAdapter() = default;

std::unique_ptr<MacDictationSessionAdapter> MacDictationSessionAdapter::makeForDesktop() {
    auto desktop = std::make_unique<DesktopDictation>();
    MacDictationSession::Parts parts;
    // A configured sound selects the simulated pair. Backend and recorder are switched together,
    // while the shortcut, insertion and defaults below are the same in both cases.
    if (const std::optional<QString> sound = SimulatedDictationCapture::configured()) {
        // A developer's run without microphone or dictation server: the sound
        // is recorded as if spoken and the simulated service answers.
        using namespace std::chrono_literals;
        parts.backend = std::make_unique<SimulatedMacDictationBackend>(SimulatedMacDictationBackend::appDirectory(),
                                                                       1500ms, SystemSleeper::shared());
        MacMicrophoneRecorder::Collaborators simulated;
        // Grants permission at once, so the simulated run does not depend on microphone access.
        simulated.requestPermission = []() -> QCoro::Task<bool> { co_return true; };
        // The lambda owns a copy of the sound because it outlives the optional, which is gone
        // after the if statement.
        simulated.makeRecorder = [sound = *sound](const QString &path) {
            return SimulatedDictationCapture::makeRecorder(sound, path);
        };
        simulated.makeFilePath = &RecordingFiles::newDictationPath;
        parts.recorder = std::make_unique<MacMicrophoneDictationRecorder>(std::move(simulated));
    } else {
        parts.backend = std::make_unique<APIMacDictationBackend>(APIMacDictationBackend::appStore(),
                                                                 APIMacDictationBackend::appDependencies());
        parts.recorder = std::make_unique<MacMicrophoneDictationRecorder>();
    }
    // Pointers into the heap object held by `desktop`. Moving the unique_ptr below changes its
    // owner, not its address, so they remain good for as long as the adapter holds it.
    parts.shortcut = &desktop->shortcut;
    parts.insertion = &desktop->insertion;
    parts.defaults = &JsonFileDefaults::standard();
    parts.sleeper = &SystemSleeper::shared();
    // Declared after `desktop`, so if creating the adapter throws, the session is still destroyed
    // before the services it points into.
    auto session = std::make_unique<MacDictationSession>(std::move(parts));
    return std::make_unique<MacDictationSessionAdapter>(std::move(session), std::move(desktop));
}

void MacDictationSessionAdapter::setAccount(std::optional<qint64> userID) {
    m_session->setAccount(userID);
}

bool MacDictationSessionAdapter::isBusy() const {
    return m_session->isBusy();
}

bool MacDictationSessionAdapter::hasPendingRecording() const {
    return m_session->hasPendingRecording();
}

bool MacDictationSessionAdapter::canUseNotch() const {
    return m_session->canUseNotch();
}

void MacDictationSessionAdapter::updatePresentation() {
    m_session->updatePresentation();
}

bool MacDictationSessionAdapter::hasNotchActivity() const {
    return m_session->hasNotchActivity();
}

// Converts the protocol's struct to the session's own type. The view is copied and the fallback
// moved, which is fine because `activity` is this method's own copy.
void MacDictationSessionAdapter::setNotchActivity(std::optional<NotchActivity> activity) {
    if (!activity) {
        m_session->setNotchActivity(std::nullopt);
        return;
    }
    m_session->setNotchActivity(MacNotchActivity{activity->view, std::move(activity->fallback)});
}

// Replaces the earlier check; the session holds one function, not a list.
void MacDictationSessionAdapter::setCanStartRecording(std::function<bool()> canStart) {
    m_session->canStartRecording = std::move(canStart);
}

// One callback serves seven signals and is not told which one fired, so it should read the state
// it needs afresh. It may run several times for one operation.
QMetaObject::Connection MacDictationSessionAdapter::observeChanges(const QObject *context,
                                                                   std::function<void()> onChange) {
    MacDictationSession *session = m_session.get();
    // The callback is copied for these six connections and moved only into the seventh, after the
    // loop; moving it earlier would leave the later ones an unspecified function.
    for (auto signal : {&MacDictationSession::recorderChanged, &MacDictationSession::messageChanged,
                        &MacDictationSession::resultChanged, &MacDictationSession::settingsChanged,
                        &MacDictationSession::presentationChanged, &MacDictationSession::accountChanged}) {
        QObject::connect(session, signal, context, onChange);
    }
    return QObject::connect(session, &MacDictationSession::phaseChanged, context, std::move(onChange));
}

void MacDictationSessionAdapter::cancel() {
    m_session->cancel();
}

bool MacDictationSessionAdapter::hasAccount() const {
    return m_session->signedIn();
}

bool MacDictationSessionAdapter::isEnabled() const {
    return m_session->enabled();
}

void MacDictationSessionAdapter::setEnabled(bool enabled) {
    m_session->setEnabled(enabled);
}

// Reads the session's setting directly, so a change made elsewhere shows up here too.
bool MacDictationSessionAdapter::showsIdlePill() const {
    return m_session->showIdlePill();
}

void MacDictationSessionAdapter::setShowIdlePill(bool show) {
    m_session->setShowIdlePill(show);
}
