/*
 * Builds a dictation session with the desktop services it works on, and passes the app's calls on
 * to it. The factory first creates the services, then picks a real or a simulated backend and
 * recorder, and last ties them into a session through plain pointers. Those pointers set the
 * ownership rule: the adapter owns both the session and the services, and the session goes first.
 * The forwarding methods keep no state of their own, so their answers are the session's at the
 * moment of the call.
 */
#include "DictationSessionAdapter.h"

#include "app/model/MicrophoneDictationRecorder.h"
#include "dictation/APIDictationBackend.h"
#include "dictation/DictationClipboard.h"
#include "dictation/DictationInsertion.h"
#include "dictation/DictationSession.h"
#include "dictation/DictationStore.h"
#include "dictation/SimulatedDictationBackend.h"
#include "dictation/SimulatedDictationCapture.h"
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
class DesktopDictation : public DictationSessionAdapter::Keepalive {
public:
    // Members are initialised in the order they are declared below, whatever the order of this
    // list. The members passed on here must therefore stay declared ahead of those that receive
    // them: `ownEvents` before `monitor` and `poster`, `clipboardBackend` before `clipboard`, and
    // `insertion` last. Destruction runs the other way round, so a user goes before what it was
    // given.
    DesktopDictation()
        : monitor(&ownEvents), shortcut(monitor), poster(&ownEvents),
          clipboard(clipboardBackend, SystemClock::shared(), SystemSleeper::shared()),
          insertion(windows, accessibility, lock,
                    DictationPasteTransport::withDefaults(poster, clipboard, SystemSleeper::shared()),
                    SystemClock::shared()) {}

    OwnEventWindow ownEvents;
    XInputGlobalMonitor monitor;
    DictationShortcut shortcut;
    XTestKeystrokePoster poster;
    QtClipboardBackend clipboardBackend;
    DictationClipboard clipboard;
    EwmhWindowFocusReader windows;
    AtSpiAccessibilityReader accessibility;
    LogindSessionLockState lock;
    DictationInsertion insertion;
};

} // namespace

// The session must not be null, because the forwarding methods dereference it unchecked;
// `borrowed` may be. The header declares `m_borrowed` before `m_session`, so the session is
// destroyed first, while its shortcut and insertion still exist.
DictationSessionAdapter::DictationSessionAdapter(std::unique_ptr<DictationSession> session,
                                                 std::unique_ptr<Keepalive> borrowed)
    : m_borrowed(std::move(borrowed)), m_session(std::move(session)) {}

// Defined here because the header only forward-declares DictationSession, and deleting it through
// unique_ptr needs the complete type.
DictationSessionAdapter::~DictationSessionAdapter() = default;

std::unique_ptr<DictationSessionAdapter> DictationSessionAdapter::makeForDesktop() {
    auto desktop = std::make_unique<DesktopDictation>();
    DictationSession::Parts parts;
    if (const std::optional<QString> sound = SimulatedDictationCapture::configured()) {
        // A developer's run without microphone or dictation server: the sound
        // is recorded as if spoken and the simulated service answers.
        using namespace std::chrono_literals;
        parts.backend = std::make_unique<SimulatedDictationBackend>(SimulatedDictationBackend::appDirectory(),
                                                                    1500ms, SystemSleeper::shared());
        MicrophoneRecorder::Collaborators simulated;
        // Answers true without asking the desktop. The lambda captures nothing, so its coroutine
        // does not depend on the lambda object staying alive.
        simulated.requestPermission = []() -> QCoro::Task<bool> { co_return true; };
        // Copies the string into the lambda, since `sound` ends with this if statement while the
        // recorder keeps the function for later.
        simulated.makeRecorder = [sound = *sound](const QString &path) {
            return SimulatedDictationCapture::makeRecorder(sound, path);
        };
        simulated.makeFilePath = &RecordingFiles::newDictationPath;
        parts.recorder = std::make_unique<MicrophoneDictationRecorder>(std::move(simulated));
    } else {
        parts.backend = std::make_unique<APIDictationBackend>(APIDictationBackend::appStore(),
                                                              APIDictationBackend::appDependencies());
        parts.recorder = std::make_unique<MicrophoneDictationRecorder>();
    }
    // These addresses stay valid after `desktop` is moved into the adapter: the move hands over
    // the heap object without relocating it.
    parts.shortcut = &desktop->shortcut;
    parts.insertion = &desktop->insertion;
    parts.defaults = &JsonFileDefaults::standard();
    parts.sleeper = &SystemSleeper::shared();
    auto session = std::make_unique<DictationSession>(std::move(parts));
    return std::make_unique<DictationSessionAdapter>(std::move(session), std::move(desktop));
}

void DictationSessionAdapter::setAccount(std::optional<qint64> userID) {
    m_session->setAccount(userID);
}

bool DictationSessionAdapter::isBusy() const {
    return m_session->isBusy();
}

bool DictationSessionAdapter::hasPendingRecording() const {
    return m_session->hasPendingRecording();
}

bool DictationSessionAdapter::canUseNotch() const {
    return m_session->canUseNotch();
}

void DictationSessionAdapter::updatePresentation() {
    m_session->updatePresentation();
}

bool DictationSessionAdapter::hasNotchActivity() const {
    return m_session->hasNotchActivity();
}

void DictationSessionAdapter::setNotchActivity(std::optional<NotchActivity> activity) {
    // nullopt is passed on as such, which takes the current activity away.
    if (!activity) {
        m_session->setNotchActivity(std::nullopt);
        return;
    }
    // The leading :: picks the session's own type; without it the name would mean the struct
    // nested in the protocol, which has to be converted here.
    m_session->setNotchActivity(::NotchActivity{activity->view, std::move(activity->fallback)});
}

void DictationSessionAdapter::setCanStartRecording(std::function<bool()> canStart) {
    m_session->canStartRecording = std::move(canStart);
}

// Connects seven signals to the same callback, so an operation that emits two of them calls
// `onChange` twice. The connections end when `context` or the session is destroyed.
QMetaObject::Connection DictationSessionAdapter::observeChanges(const QObject *context,
                                                                std::function<void()> onChange) {
    DictationSession *session = m_session.get();
    // The braced list takes pointers of one type, so a signal with another signature cannot join
    // it. Each connection needs its own copy of `onChange`; the last one, below, may take the
    // original.
    for (auto signal : {&DictationSession::recorderChanged, &DictationSession::messageChanged,
                        &DictationSession::resultChanged, &DictationSession::settingsChanged,
                        &DictationSession::presentationChanged, &DictationSession::accountChanged}) {
        QObject::connect(session, signal, context, onChange);
    }
    return QObject::connect(session, &DictationSession::phaseChanged, context, std::move(onChange));
}

void DictationSessionAdapter::cancel() {
    m_session->cancel();
}

// Asks the session rather than remembering what setAccount was given.
bool DictationSessionAdapter::hasAccount() const {
    return m_session->signedIn();
}

bool DictationSessionAdapter::isEnabled() const {
    return m_session->enabled();
}

void DictationSessionAdapter::setEnabled(bool enabled) {
    m_session->setEnabled(enabled);
}

bool DictationSessionAdapter::showsIdlePill() const {
    return m_session->showIdlePill();
}

void DictationSessionAdapter::setShowIdlePill(bool show) {
    m_session->setShowIdlePill(show);
}
