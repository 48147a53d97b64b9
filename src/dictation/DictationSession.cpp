/*
 * Runs hold-to-dictate from key press to pasted text, and keeps the settings, history and overlay
 * placement around it. A hold goes through Arming, Recording and Processing to Result or Failed:
 * keyDown() starts beginRecording(), a release or the time limit leads to transcribe(), and
 * runTranscription() stores and pastes the text. Recording and transcription carry a token from
 * m_generation and recheck it after waiting, so cancel() makes late answers harmless by
 * invalidating it. History tasks use m_accountGeneration and m_historyRevision instead, because
 * they outlive single dictations. Overlay state is worked out in updatePresentation(), which has
 * to run after changes that affect it.
 */
#include "dictation/DictationSession.h"

#include "backend/NetworkError.h"
#include "capture/SleepWatcher.h"
#include "dictation/DictationError.h"
#include "dictation/DictationFailure.h"
#include "dictation/DictationInsertion.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/defaults/Defaults.h"
#include "platform/sounds/CanberraEventSoundPlayer.h"
#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"
#include "services/Connectivity.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"
#include "services/SystemPermissionManager.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

const QString kEnabledKey = QStringLiteral("mac.dictation.enabled");
const QString kShowIdlePillKey = QStringLiteral("mac.dictation.showIdlePill");
const QString kStyleKey = QStringLiteral("mac.dictation.style");
const QString kDoubleTapKey = QStringLiteral("mac.dictation.doubleTapFn");
const QString kSoundsKey = QStringLiteral("mac.dictation.sounds");
const QString kShortcutKey = QStringLiteral("mac.dictation.shortcut");
const QString kSmartFormattingKey = QStringLiteral("mac.dictation.smartFormatting");
const QString kLanguageHintKey = QStringLiteral("mac.dictation.languageHint");

using L10n::text;

QString noInsertionText() {
    return text("mac.dictation.insertion.none", "No insertion attempted yet.");
}

QString pasteSentText() {
    return text("mac.dictation.paste.sent", "Paste sent");
}

// A stored bool; anything else (or nothing) gives `fallback`.
bool storedBool(const Defaults &defaults, const QString &key, bool fallback) {
    const QVariant value = defaults.value(key);
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

// Splits on runs of Unicode whitespace and drops empty parts, so " hello  world " counts 2 and a
// blank text counts 0.
qint64 wordCount(const QString &text) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return text.split(whitespace, Qt::SkipEmptyParts).size();
}

// Two missing server ids do not count as equal, so entries without one are told apart by their id
// alone.
bool sameDictation(const DictationEntry &a, const DictationEntry &b) {
    return a.id == b.id || (a.serverID && b.serverID && *a.serverID == *b.serverID);
}

QString describe(const std::exception &error) {
    if (const auto *app = dynamic_cast<const AppError *>(&error)) {
        return app->localizedDescription();
    }
    return QString::fromUtf8(error.what());
}

} // namespace

// Fills in only the parts the caller left empty, so supplied ones are kept. The two permission
// checks default to true, which means that without a callback neither of them blocks dictation.
void DictationSession::useAppCallbacks(Parts &parts) {
    if (!parts.permissionsReady) {
        parts.permissionsReady = [] {
            return true;
        };
    }
    if (!parts.accessibilityTrusted) {
        parts.accessibilityTrusted = [] {
            return true;
        };
    }
    if (!parts.sounds) {
        parts.sounds = std::make_shared<CanberraEventSoundPlayer>();
    }
    if (!parts.track) {
        parts.track = [](const AnalyticsEvent &event) {
            AnalyticsManager::shared().track(event);
        };
    }
    if (!parts.captureError) {
        parts.captureError = [](const std::exception &error) {
            AnalyticsManager::shared().captureError(
                error, QVariantMap{{QStringLiteral("feature"), QStringLiteral("dictation")}});
        };
    }
    if (!parts.copyText) {
        parts.copyText = [](const QString &value) {
            QGuiApplication::clipboard()->setText(value);
        };
    }
    if (!parts.screens) {
        // Desktop screens have no camera housing: the primary one carries a
        // virtual notch at its top centre, used only while it shows something.
        parts.screens = [] {
            QList<DictationScreen> screens;
            const QScreen *primary = QGuiApplication::primaryScreen();
            for (const QScreen *screen : QGuiApplication::screens()) {
                screens.append({screen->name(), screen->geometry(), screen == primary});
            }
            return screens;
        };
    }
    if (!parts.pointer) {
        parts.pointer = [] {
            return QPointF(QCursor::pos());
        };
    }
    if (!parts.isOnline) {
        parts.isOnline = [] {
            return Connectivity::shared().isOnline();
        };
    }
    if (!parts.clock) {
        parts.clock = &SystemClock::shared();
    }
    if (!parts.sleepWatcher) {
        parts.sleepWatcher = &SleepWatcher::system();
    }
    // Built only when defaults are present, because the pointer is dereferenced here.
    if (!parts.permissions && parts.defaults) {
        parts.permissions = std::make_shared<SystemPermissionManager>(*parts.defaults);
    }
}

// The raw pointers are read from m_parts, as the parameter has already been moved from. Members
// initialise in declaration order, so m_parts has to stay declared before both of them.
DictationSession::DictationSession(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_backend(m_parts.backend.get()),
      m_recorder(m_parts.recorder.get()) {
    Q_ASSERT(m_backend && m_recorder && m_parts.shortcut && m_parts.insertion && m_parts.defaults &&
             m_parts.sleeper);
    // Has to come before the connections below, which use the sleep watcher that this call may
    // supply.
    useAppCallbacks(m_parts);
    m_lastInsertionText = &noInsertionText;
    m_lastInsertionMessage = noInsertionText();
    // A table text of the last insertion is read again in a new language.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, [this] {
        if (m_lastInsertionText) {
            setLastInsertionMessage(m_lastInsertionText());
        }
    });
    m_recordedAt = QDateTime::currentDateTimeUtc();
    // Read before the shortcut is set up, since the double-tap setting is handed to it further
    // down.
    readSettings();

    // The QPointer turns null when the session is destroyed, so a late call from the recorder does
    // nothing.
    m_recorder->onDurationLimit = [self = QPointer(this)] {
        if (self) {
            self->stopAtLimit();
        }
    };
    connect(m_recorder, &DictationRecorder::changed, this, &DictationSession::recorderChanged);
    connect(m_recorder, &DictationRecorder::phaseChanged, this, &DictationSession::recorderPhaseChanged);
    // Going to sleep ends the current dictation and drops its recording, just as a cancel by the
    // user does.
    connect(m_parts.sleepWatcher, &SleepWatcher::willSleep, this, &DictationSession::cancel);
    // Under a plain QCoreApplication the cast gives null, and the window-system signals are left
    // unconnected.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Input access may have changed while another application was in front, so it is
            // checked again whenever this one becomes active.
            if (state == Qt::ApplicationActive) {
                refreshShortcut();
            }
        });
        connect(app, &QGuiApplication::screenAdded, this, &DictationSession::updatePresentation);
        connect(app, &QGuiApplication::screenRemoved, this, &DictationSession::updatePresentation);
    }

    DictationShortcut &shortcut = *m_parts.shortcut;
    shortcut.setDoubleTapFnEnabled(m_doubleTapFnEnabled);
    // The shortcut callbacks share this guarded pointer instead of capturing `this`, so they stay
    // harmless if the shortcut outlives the session.
    const QPointer<DictationSession> self(this);
    shortcut.onDoubleTapFn = [self] {
        if (self) {
            self->handleDoubleTapFn();
        }
    };
    shortcut.onHold = [self](bool held) {
        if (self) {
            self->handleHold(held);
        }
    };
    shortcut.onCancel = [self] {
        if (self) {
            self->cancel();
        }
    };
    shortcut.onInteraction = [self] {
        if (self) {
            self->m_parts.insertion->invalidateForInput();
        }
    };
    shortcut.onUnavailable = [self] {
        if (self) {
            self->shortcutInterrupted();
        }
    };
}

// Both tokens are cancelled so that a pending hold, transcription or hide delay can end. History
// tasks have no token and rely on their LifetimeGuard alone.
DictationSession::~DictationSession() {
    m_taskCancel.cancel();
    m_resultCancel.cancel();
    m_recorder->onDurationLimit = {};
}

// ---- settings ---------------------------------------------------------------

void DictationSession::readSettings() {
    // Sets the members directly rather than through the setters, so loading neither writes values
    // back nor emits settingsChanged. Dictation itself is read without the `true` fallback that
    // the other switches get.
    const Defaults &d = *m_parts.defaults;
    m_enabled = d.boolValue(kEnabledKey);
    m_showIdlePill = storedBool(d, kShowIdlePillKey, true);
    // Only the exact text "pill" selects the pill; a missing or unknown value gives the notch. The
    // shortcut key below works the same way, with Fn as its fallback.
    m_style = d.string(kStyleKey) == QStringLiteral("pill") ? DictationStyle::pill : DictationStyle::notch;
    m_doubleTapFnEnabled = storedBool(d, kDoubleTapKey, true);
    m_sounds = storedBool(d, kSoundsKey, true);
    m_shortcutKey = d.string(kShortcutKey) == DictationShortcut::rawValue(DictationShortcut::Key::RightOption)
                        ? DictationShortcut::Key::RightOption
                        : DictationShortcut::Key::Fn;
    m_smartFormatting = storedBool(d, kSmartFormattingKey, true);
    m_languageHint = d.string(kLanguageHintKey).value_or(QString());
}

// The setters assign their member before calling this, so that whoever handles settingsChanged
// already reads the new value. The signal is sent even when the value is the same as before.
void DictationSession::writeSetting(const QString &key, const QVariant &value) {
    m_parts.defaults->set(key, value);
    emit settingsChanged();
}

// Turning dictation off reaches the last part of refreshShortcut(), which also cancels a dictation
// in progress.
void DictationSession::setEnabled(bool enabled) {
    m_enabled = enabled;
    writeSetting(kEnabledKey, enabled);
    refreshShortcut();
}

void DictationSession::setShowIdlePill(bool show) {
    m_showIdlePill = show;
    writeSetting(kShowIdlePillKey, show);
    updatePresentation();
}

void DictationSession::setStyle(DictationStyle style) {
    m_style = style;
    writeSetting(kStyleKey, DictationStyles::rawValue(style));
    // A dictation under way keeps its placement, so it is dropped here to make the new style take
    // effect at once.
    m_placement.reset();
    updatePresentation();
}

void DictationSession::setDoubleTapFnEnabled(bool enabled) {
    m_doubleTapFnEnabled = enabled;
    writeSetting(kDoubleTapKey, enabled);
    m_parts.shortcut->setDoubleTapFnEnabled(enabled);
}

void DictationSession::setSounds(bool sounds) {
    m_sounds = sounds;
    writeSetting(kSoundsKey, sounds);
}

void DictationSession::setShortcutKey(DictationShortcut::Key key) {
    m_shortcutKey = key;
    writeSetting(kShortcutKey, DictationShortcut::rawValue(key));
    // The order matters: the running dictation is cancelled first, because after stop() the
    // release of the old key could no longer end it. refreshShortcut() then assigns the new key
    // before installing again.
    cancel();
    m_parts.shortcut->stop();
    refreshShortcut();
}

// The session has its own key enum next to the shortcut's. Both conversions treat anything other
// than RightOption as Fn, so a third key would need a branch in each.
DictationSession::ShortcutKey DictationSession::shortcutKeyValue() const {
    return m_shortcutKey == DictationShortcut::Key::RightOption ? ShortcutKey::RightOption : ShortcutKey::Fn;
}

void DictationSession::setShortcutKeyValue(ShortcutKey key) {
    setShortcutKey(key == ShortcutKey::RightOption ? DictationShortcut::Key::RightOption
                                                   : DictationShortcut::Key::Fn);
}

void DictationSession::setSmartFormatting(bool on) {
    m_smartFormatting = on;
    writeSetting(kSmartFormattingKey, on);
}

void DictationSession::setLanguageHint(const QString &hint) {
    m_languageHint = hint;
    writeSetting(kLanguageHintKey, hint);
}

// ---- small state ------------------------------------------------------------

void DictationSession::setPhase(Phase phase) {
    if (m_phase != phase) {
        m_phase = phase;
        emit phaseChanged();
    }
}

// Emits phaseChanged although the phase is the same, because visiblePhase() depends on this flag
// too.
void DictationSession::setHoldConfirmed(bool confirmed) {
    if (m_holdConfirmed != confirmed) {
        m_holdConfirmed = confirmed;
        emit phaseChanged();
    }
}

void DictationSession::setMessage(const QString &message) {
    if (m_message != message) {
        m_message = message;
        emit messageChanged();
    }
}

// Text and paste flag change together under one signal, so a listener does not see the new text
// with the old flag.
void DictationSession::setResult(const QString &resultText, bool pasted) {
    if (m_resultText != resultText || m_resultPasted != pasted) {
        m_resultText = resultText;
        m_resultPasted = pasted;
        emit resultChanged();
    }
}

void DictationSession::setStoppedAtLimit(bool stopped) {
    if (m_stoppedAtLimit != stopped) {
        m_stoppedAtLimit = stopped;
        emit resultChanged();
    }
}

// Takes the function rather than its text, so that the retranslate handler can call it again in
// the new language.
void DictationSession::setLastInsertionText(QString (*text)()) {
    m_lastInsertionText = text;
    setLastInsertionMessage(text());
}

// Leaves m_lastInsertionText as it is. A caller with a one-off message has to clear that pointer
// first, or the next language change would replace the message.
void DictationSession::setLastInsertionMessage(const QString &message) {
    if (m_lastInsertionMessage != message) {
        m_lastInsertionMessage = message;
        emit lastInsertionMessageChanged();
    }
}

void DictationSession::setShortcutReady(bool ready) {
    if (m_shortcutReady != ready) {
        m_shortcutReady = ready;
        emit shortcutReadyChanged();
    }
}

void DictationSession::track(const AnalyticsEvent &event) {
    m_parts.track(event);
}

// Hides Arming until the hold delay has passed: keyDown() sets Arming at once, but the overlay
// still sees Idle, so a quick tap does not flash it.
DictationSession::Phase DictationSession::visiblePhase() const {
    return m_phase == Phase::Arming && !m_holdConfirmed ? Phase::Idle : m_phase;
}

bool DictationSession::isBusy() const {
    return m_phase == Phase::Arming || m_phase == Phase::Recording || m_phase == Phase::Processing;
}

bool DictationSession::hasPendingRecording() const {
    return m_recorder->fileURL().has_value();
}

// Needs the file as well as the request id. discardRecording() removes both, so a failure that
// drops the recording offers no retry.
bool DictationSession::canRetry() const {
    return m_phase == Phase::Failed && m_requestID && hasPendingRecording();
}

double DictationSession::recordedSeconds() const {
    return m_recorder->duration();
}

QString DictationSession::elapsedText() const {
    return dictationElapsedText(recordedSeconds());
}

QList<float> DictationSession::levels() const {
    return m_recorder->levels();
}

QString DictationSession::dictationElapsedText(double seconds) {
    // The finite test comes before the cast, because converting NaN or infinity to an integer is
    // undefined. 125.7 becomes 125 and shows as "2:05"; negative or non-finite values show as
    // "0:00".
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// ---- account and reset ------------------------------------------------------

void DictationSession::setAccount(std::optional<qint64> userID) {
    // The same account again is no reset: history and any dictation in progress stay, and only the
    // shortcut is checked anew.
    if (userID == m_userID) {
        refreshShortcut();
        return;
    }
    cancel();
    m_backend->resetCaches();
    m_userID = userID;
    // History tasks started for the old account see that their token is stale and return without
    // storing anything.
    m_accountGeneration.invalidate();
    ++m_historyRevision;
    m_history.clear();
    m_historyError.reset();
    // Those stale tasks return without clearing the busy flags, so they are cleared here.
    // Otherwise the new account's history requests would be refused.
    m_refreshing = false;
    m_historyPage = 0;
    m_hasMoreHistory = false;
    m_deletingHistory = false;
    emit historyChanged();
    emit accountChanged();
    setLastInsertionText(&noInsertionText);
    // Has to follow the change of m_userID, which it reads: without a user it stops the shortcut.
    refreshShortcut();
}

void DictationSession::discardRecording() {
    m_recorder->discard();
    // Dropped together with the audio, so an id never stands for a recording that is gone.
    m_requestID.reset();
    emit recorderChanged();
}

std::optional<QString> DictationSession::targetAppName() const {
    const auto &target = m_parts.insertion->target();
    // An empty name counts as no name, so callers need only one test.
    if (!target || !target->appName || target->appName->isEmpty()) {
        return std::nullopt;
    }
    return target->appName;
}

QString DictationSession::targetAppIcon() const {
    const auto &target = m_parts.insertion->target();
    return target ? target->iconName : QString();
}

// Returns everything to Idle from any phase. That includes a failed recording kept for retry,
// which is discarded here. Calling it when idle is allowed, and refreshShortcut() does so.
void DictationSession::cancel() {
    // Invalidated before the tokens are cancelled, so a coroutine that wakes up because of the
    // cancel already finds its attempt stale.
    m_generation.invalidate();
    m_taskCancel.cancel();
    // Replaced straight away, so that work started later does not inherit the cancelled token.
    m_taskCancel = CancelToken();
    m_resultCancel.cancel();
    m_resultCancel = CancelToken();
    // beginRecording() simply returns when its pause is cancelled and leaves the start sound to be
    // stopped here.
    if (m_startSoundPlaying) {
        m_parts.sounds->stop(kStartSound);
        m_startSoundPlaying = false;
    }
    discardRecording();
    m_parts.insertion->clear();
    setPhase(Phase::Idle);
    setHoldConfirmed(false);
    setMessage(QString());
    setResult(QString(), false);
    setStoppedAtLimit(false);
    updatePresentation();
}

void DictationSession::refreshShortcut() {
    DictationShortcut &shortcut = *m_parts.shortcut;
    // The shortcut needs dictation switched on and a signed-in user. The key is assigned before
    // install(), so that the installed shortcut listens for the chosen one.
    if (m_enabled && m_userID) {
        shortcut.key = m_shortcutKey;
        // Without input access the shortcut is only stopped and marked not ready; the current
        // dictation is not cancelled, unlike when dictation is off or nobody is signed in.
        if (m_parts.accessibilityTrusted()) {
            setShortcutReady(shortcut.install());
        } else {
            shortcut.stop();
            setShortcutReady(false);
        }
        updatePresentation();
        return;
    }
    shortcut.stop();
    setShortcutReady(false);
    cancel();
    updatePresentation();
}

void DictationSession::requestPermissions() {
    m_permissionTask.emplace(runRequestPermissions());
}

QCoro::Task<void> DictationSession::runRequestPermissions() {
    LifetimeGuard alive(this);
    // This copy of the pointer keeps the permission manager alive across both waits, even if the
    // session is destroyed meanwhile.
    const std::shared_ptr<PermissionManaging> permissions = m_parts.permissions;
    auto microphone = permissions->request(Permission::Microphone);
    co_await std::move(microphone);
    if (!alive) {
        co_return;
    }
    // Asked only after the microphone request has finished, so the user deals with one at a time.
    auto input = permissions->request(Permission::Accessibility);
    co_await std::move(input);
    if (alive) {
        // Neither answer is looked at, because refreshShortcut() checks for access by itself.
        refreshShortcut();
    }
}

// ---- recording half ---------------------------------------------------------

void DictationSession::handleHold(bool held) {
    if (held) {
        keyDown();
    } else {
        keyUp();
    }
}

void DictationSession::keyDown() {
    // The busy test also swallows a second key-down during a dictation, so it cannot start another
    // one.
    if (!m_enabled || !m_userID || isBusy()) {
        return;
    }
    // A failed transcription keeps its audio. Starting to record now would lose it, so the user
    // has to retry or discard first.
    if (hasPendingRecording()) {
        setMessage(
            text("mac.dictation.error.pendingRecording", "Retry or discard your previous recording first."));
        updatePresentation();
        return;
    }
    // Stops the hide timer of the previous result. autoHide() looks only at the phase, so a timer
    // left running could wipe the message of a new attempt that failed quickly.
    m_resultCancel.cancel();
    m_resultCancel = CancelToken();
    // Reset before the phase turns to Arming. The flag may still be true from the last dictation,
    // and visiblePhase() would then show Arming at once.
    setHoldConfirmed(false);
    setResult(QString(), m_resultPasted);
    setStoppedAtLimit(false);
    setMessage(text("mac.dictation.status.holdToRecord", "Hold to record\u2026"));
    setPhase(Phase::Arming);
    // Taking the next token makes tokens from earlier attempts stale.
    const Generation::Token attempt = m_generation.next();
    updatePresentation();
    m_taskCancel = CancelToken();
    m_task.emplace(beginRecording(attempt, m_taskCancel));
}

// Shared ending for failures with a known reason. It leaves the recording alone, so retry stays
// possible where there is one, and schedules no hide, so the message remains until something else
// replaces it.
void DictationSession::fail(const QString &failureText, const QString &reason) {
    track(AnalyticsEvent::dictationFailed(reason));
    setPhase(Phase::Failed);
    setMessage(failureText);
    updatePresentation();
}

// Waits out the hold delay before anything else happens. A release in that time calls cancel(),
// which ends the wait, so a short tap makes no sound and does not open the microphone.
QCoro::Task<void> DictationSession::beginRecording(Generation::Token attempt, CancelToken stop) {
    LifetimeGuard alive(this);
    const auto stale = [&] {
        // `alive` is tested first, because m_generation belongs to the session and must not be
        // read once that is gone. `stop` is a copy held by the coroutine itself.
        return !alive || stop.isCancelled() || !m_generation.isCurrent(attempt);
    };
    try {
        auto holding = m_parts.sleeper->sleep(m_parts.holdDelay, stop);
        co_await std::move(holding);
    } catch (const CancelledError &) {
        co_return;
    }
    if (stale()) {
        co_return;
    }
    // Asked after the delay rather than on key-down, so that this and the next two checks reflect
    // the moment when recording would begin.
    if (!canStartRecording()) {
        fail(text("mac.dictation.error.recordingInProgress",
                  "Finish your voice note or meeting before dictating."),
             QStringLiteral("recording_in_progress"));
        co_return;
    }
    if (!m_parts.permissionsReady()) {
        fail(text("mac.dictation.error.permissionsMissing",
                  "Set up microphone and input access in Settings \u2192 Dictation."),
             QStringLiteral("permissions_missing"));
        co_return;
    }
    // The callback is optional; when it is not set, this check is skipped.
    if (m_parts.insertion->secureInput && m_parts.insertion->secureInput()) {
        fail(text("mac.dictation.error.secureInput",
                  "Dictation is unavailable while secure keyboard input is active."),
             QStringLiteral("secure_input"));
        co_return;
    }
    // Done before the overlay changes and the sound plays, so the target is the one in use when
    // the hold was accepted.
    m_parts.insertion->capture();
    setHoldConfirmed(true);
    updatePresentation();
    if (m_sounds) {
        m_parts.sounds->play(kStartSound);
        // Tells cancel() that there is a sound to stop while this coroutine is waiting.
        m_startSoundPlaying = true;
        try {
            auto pausing = m_parts.sleeper->sleep(kStartSoundPause, stop);
            co_await std::move(pausing);
        } catch (const CancelledError &) {
            co_return;
        }
    }
    if (stale()) {
        co_return;
    }
    // The sound is cut off before the microphone opens, so that it does not run on into the
    // recording.
    if (m_startSoundPlaying) {
        m_parts.sounds->stop(kStartSound);
        m_startSoundPlaying = false;
    }
    auto starting = m_recorder->start();
    co_await std::move(starting);
    if (stale()) {
        co_return;
    }
    // The recorder reports the outcome of start() through its phase and error, not through the
    // awaited value.
    if (m_recorder->phase() == DictationRecorder::Phase::recording) {
        // Made once per recording and kept until the recording is discarded, so each retry sends
        // the same id.
        m_requestID = QUuid::createUuid();
        m_recordedAt = QDateTime::currentDateTimeUtc();
        // Taken from the clock part so that keyUp() can compare the time the key was held with the
        // audio received.
        m_recordingStartedAt = m_parts.clock->now();
        setPhase(Phase::Recording);
        setMessage(text("mac.dictation.status.listening", "Listening \u00b7 release to finish"));
        emit recorderChanged();
        updatePresentation();
        co_return;
    }
    fail(m_recorder->error().value_or(
             text("mac.dictation.error.recordingFailed", "Recording could not start.")),
         QStringLiteral("recording_failed"));
}

void DictationSession::keyUp() {
    // A release before recording has begun is treated as a tap and leaves nothing behind, even if
    // the start sound is already playing.
    if (m_phase == Phase::Arming) {
        cancel();
        return;
    }
    // This also covers a release after the time limit: stopAtLimit() has then moved on to
    // Processing, and the key-up is ignored.
    if (m_phase != Phase::Recording) {
        return;
    }
    // Set before the recorder stops. Stopping can change the recorder's phase, and the call queued
    // by recorderPhaseChanged() acts only while this phase is Recording.
    setPhase(Phase::Processing);
    m_recorder->stop();
    m_recorder->stopPlayback();
    if (m_sounds) {
        m_parts.sounds->play(kStopSound);
    }
    if (const auto error = m_recorder->error()) {
        fail(*error, QStringLiteral("recording_failed"));
        return;
    }
    // Compares the audio actually recorded, not the time the key was held; the two are told apart
    // below when the audio is too short.
    if (m_recorder->duration() >= kShortestRecording) {
        transcribe();
        return;
    }
    // Whole milliseconds become seconds, so 450 ms gives 0.45. A short hold means a tap, while a
    // long hold with little audio points to the microphone.
    const double heldSeconds = double(m_recordingStartedAt.msecsTo(m_parts.clock->now())) / 1000.0;
    if (heldSeconds < kShortestRecording) {
        // A tap: dropped without a word.
        cancel();
        return;
    }
    // Held long enough to record, yet the microphone delivered (almost) no
    // sound: say so instead of vanishing. There is nothing worth retrying.
    discardRecording();
    // File and id are already gone at this point, so canRetry() is false by the time the Failed
    // phase is announced.
    fail(text("mac.dictation.error.microphoneSilent",
              "The microphone gave no sound. Check your input device and try again."),
         QStringLiteral("microphone_silent"));
}

// Reached through the recorder's limit callback while the key is still down. It goes straight to
// transcription, without the tests keyUp() makes for errors and short recordings.
void DictationSession::stopAtLimit() {
    if (m_phase != Phase::Recording) {
        return;
    }
    // Remembered until the result arrives, where it changes the message and selects the other hide
    // delay.
    setStoppedAtLimit(true);
    setPhase(Phase::Processing);
    if (m_sounds) {
        m_parts.sounds->play(kStopSound);
    }
    transcribe();
}

void DictationSession::recorderPhaseChanged(DictationRecorder::Phase phase) {
    emit recorderChanged();
    if (phase != DictationRecorder::Phase::review) {
        return;
    }
    // A recorder that stopped by itself ends the dictation like a key release;
    // queued, so a stop already under way is never re-entered.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested when the queued call runs, not when it was posted: a key release or the limit
            // may have moved the phase on in between.
            if (m_phase == Phase::Recording) {
                keyUp();
            }
        },
        Qt::QueuedConnection);
}

void DictationSession::handleDoubleTapFn() {
    if (m_enabled && m_userID && m_doubleTapFnEnabled) {
        // Goes through the setter, so the toggle is saved and the overlay updated.
        setShowIdlePill(!m_showIdlePill);
    }
}

void DictationSession::shortcutInterrupted() {
    setMessage(text("mac.dictation.error.shortcutInterrupted",
                    "Shortcut was interrupted. Release the key and try again."));
}

// ---- processing half --------------------------------------------------------

void DictationSession::transcribe() {
    // Serves first attempts and retries alike. The request is built anew each time: id, recording
    // time and audio stay the same, while smart formatting and the language hint are those set
    // now.
    const std::optional<QUrl> file = m_recorder->fileURL();
    if (!m_userID || !file || !m_requestID) {
        return;
    }
    setPhase(Phase::Processing);
    setMessage(text("mac.dictation.status.transcribing", "Transcribing\u2026"));
    updatePresentation();
    const Generation::Token attempt = m_generation.next();

    const std::optional<DictationDestination> destination = m_parts.insertion->destination();
    const auto &target = m_parts.insertion->target();
    DictationRequest request;
    request.id = *m_requestID;
    request.createdAt = m_recordedAt;
    request.audioURL = *file;
    request.duration = m_recorder->duration();
    // The destination's own name comes first. If there is no destination, or it has no name, the
    // captured target's name is used, and without a target there is none.
    request.destinationApp = destination && destination->appName ? destination->appName
                             : target                            ? target->appName
                                                                 : std::nullopt;
    request.smartFormatting = m_smartFormatting;
    request.languageHint = m_languageHint;
    if (destination) {
        request.destinationBundleID = destination->bundleID;
        request.destinationDomain = destination->domain;
    }
    // An earlier transcription is told to stop before its token is replaced; afterwards there
    // would be no handle left to cancel it.
    m_taskCancel.cancel();
    m_taskCancel = CancelToken();
    // The user id is passed by value, so the coroutine can later compare it with whoever is signed
    // in by then.
    m_task.emplace(runTranscription(request, *m_userID, attempt, m_taskCancel));
}

void DictationSession::retry() {
    if (!canRetry()) {
        return;
    }
    // The same call the shortcut makes when the user interacts, made here before the recording is
    // sent again.
    m_parts.insertion->invalidateForInput();
    transcribe();
}

// The request is taken by value because the coroutine runs on after transcribe() has returned and
// its local request is gone.
QCoro::Task<void> DictationSession::runTranscription(DictationRequest request, qint64 userID,
                                                     Generation::Token attempt, CancelToken stop) {
    LifetimeGuard alive(this);
    const auto current = [&] {
        // As in beginRecording(), `alive` comes first because the other two tests read members of
        // the session.
        return alive && m_generation.isCurrent(attempt) && m_userID == userID;
    };
    std::optional<DictationEntry> entry;
    try {
        auto transcribing = m_backend->transcribe(request, userID, RequestContext::cancellable(stop));
        entry = co_await std::move(transcribing);
    } catch (const CancelledError &) {
        co_return;
    } catch (const std::exception &error) {
        // An error from an attempt that has since been replaced or cancelled is dropped, so it
        // cannot overwrite the state of a newer one.
        if (current()) {
            failTranscription(error);
        }
        co_return;
    }
    if (!current() || stop.isCancelled()) {
        co_return;
    }

    // An empty transcript is no speech: nothing is pasted and the clipboard stays as it was.
    if (entry->text.trimmed().isEmpty()) {
        failTranscription(DictationError(DictationError::Code::noSpeech));
        co_return;
    }
    // A history load that is still running compares this number with the one it started from, and
    // then drops its own list instead of overwriting the entry added here.
    ++m_historyRevision;
    // An entry with this id may already be listed, so it is removed first and the new one goes to
    // the front without a duplicate.
    m_history.removeIf([&](const DictationEntry &e) { return e.id == entry->id; });
    m_history.prepend(*entry);
    m_historyError = entry->cacheWarning;
    emit historyChanged();
    // The text is in the history by now, so the audio is no longer needed. Whatever happens to the
    // paste below, there is nothing to transcribe again.
    discardRecording();

    // The text is published before the paste with the flag false; the flag is set once the outcome
    // is known.
    setResult(entry->text, false);
    std::optional<QString> copiedInstead;
    try {
        const auto &target = m_parts.insertion->target();
        auto pasting = m_parts.insertion->transport.paste(
            entry->text, target ? std::optional<qint32>(target->pid) : std::nullopt,
            m_parts.insertion->validator(), stop, m_parts.insertion->pasteChord());
        // No value means the paste was sent. Otherwise this holds the message to show in place of
        // "Paste sent".
        copiedInstead = co_await std::move(pasting);
    } catch (const CancelledError &) {
        co_return;
    }
    // The paste is a second wait, so the attempt is checked again: the user may have cancelled
    // while it ran.
    if (!current() || stop.isCancelled()) {
        co_return;
    }
    setResult(entry->text, !copiedInstead);
    setPhase(Phase::Result);
    const QString limitText = text("mac.dictation.status.limitReached", "Stopped at the 2-minute limit.");
    if (m_stoppedAtLimit) {
        // Both facts are shown when both apply: the limit text, a space, then the message from the
        // paste.
        setMessage(copiedInstead ? limitText + QLatin1Char(' ') + *copiedInstead : limitText);
    } else {
        setMessage(copiedInstead.value_or(pasteSentText()));
    }
    if (copiedInstead) {
        // This message comes from no text function, so the pointer is cleared to keep a language
        // change from replacing it.
        m_lastInsertionText = nullptr;
        setLastInsertionMessage(*copiedInstead);
    } else {
        setLastInsertionText(&pasteSentText);
    }
    updatePresentation();
    // Uses the duration stored in the request, as the recording itself has been discarded by now.
    track(AnalyticsEvent::dictationCompleted(request.duration, wordCount(entry->text), !copiedInstead));
    // Only a sent paste hides by itself. In the other case the result stays, so the user has time
    // to read the message and use the text.
    if (!copiedInstead) {
        m_resultCancel.cancel();
        m_resultCancel = CancelToken();
        m_resultTask.emplace(autoHide(m_stoppedAtLimit ? kResultHideAtLimit : kResultHide, m_resultCancel));
    }
}

void DictationSession::failTranscription(const std::exception &error) {
    // Connection problems are handled apart from server errors. They keep the recording for retry,
    // and they return before captureError(), so being offline is not reported as an error.
    if (const auto *network = dynamic_cast<const NetworkError *>(&error)) {
        const QNetworkReply::NetworkError code = network->code();
        // Tested before the offline case, so a timeout shows its warning about duplicates even if
        // the connection has dropped since.
        if (code == QNetworkReply::TimeoutError) {
            fail(text("mac.dictation.error.timedOut",
                      "Transcription timed out. The server may have completed it; retrying could create a "
                      "duplicate."),
                 QStringLiteral("timed_out"));
        } else if (!m_parts.isOnline() || code == QNetworkReply::NetworkSessionFailedError ||
                   code == QNetworkReply::TemporaryNetworkFailureError) {
            fail(text("mac.dictation.error.offline",
                      "You\u2019re offline. Reconnect and retry your recording."),
                 QStringLiteral("offline"));
        } else {
            fail(text("mac.dictation.error.unreachable",
                      "Couldn\u2019t reach Corvane. Check your connection and retry. The server may already "
                      "have received this recording."),
                 QStringLiteral("unreachable"));
        }
        return;
    }
    track(AnalyticsEvent::dictationFailed(QStringLiteral("server")));
    m_parts.captureError(error);
    // The pointer is null for errors of other types, and those keep the recording. Only a
    // DictationFailure that asks for it has the audio discarded.
    if (const auto *failure = dynamic_cast<const DictationFailure *>(&error);
        failure && failure->discardsRecording()) {
        discardRecording();
    }
    // Comes after the possible discard, so listeners to phaseChanged get the right answer from
    // canRetry(). fail() is not used because the "server" reason was already tracked above.
    setPhase(Phase::Failed);
    setMessage(describe(error));
    updatePresentation();
}

QCoro::Task<void> DictationSession::autoHide(std::chrono::milliseconds delay, CancelToken stop) {
    LifetimeGuard alive(this);
    try {
        auto waiting = m_parts.sleeper->sleep(delay, stop);
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        co_return;
    }
    // The phase is checked after the wait, so the timer does not cut off a dictation that has
    // started since. Ending through cancel() also clears the text, the message and the target.
    if (alive && (m_phase == Phase::Result || m_phase == Phase::Failed)) {
        cancel();
    }
}

// ---- history ----------------------------------------------------------------

void DictationSession::refreshHistory() {
    // Loading and deleting share m_historyTask and exclude each other through these two flags, so
    // a new task does not replace one that is still working.
    if (!m_userID || m_refreshing || m_deletingHistory) {
        return;
    }
    m_refreshing = true;
    emit historyChanged();
    m_historyTask.emplace(runRefreshHistory());
}

QCoro::Task<void> DictationSession::runRefreshHistory() {
    LifetimeGuard alive(this);
    // Account and revision are noted before the first wait, so that changes made in the meantime
    // can be noticed afterwards.
    const qint64 userID = *m_userID;
    const Generation::Token account = m_accountGeneration.current();
    const qint64 revision = m_historyRevision;
    QList<DictationEntry> entries;
    try {
        auto reading = m_backend->cachedEntries(userID);
        entries = co_await std::move(reading);
    } catch (const std::exception &error) {
        // When the account has changed, the flags already belong to the new one and must be left
        // alone.
        if (alive && m_accountGeneration.isCurrent(account)) {
            m_refreshing = false;
            m_historyError = describe(error);
            emit historyChanged();
        }
        co_return;
    }
    if (!alive || !m_accountGeneration.isCurrent(account)) {
        co_return;
    }
    // Cleared before runLoadHistory() is called below, because that refuses to run while a refresh
    // is marked as active.
    m_refreshing = false;
    // A dictation was added during the read, so the list in memory is newer than the cached one
    // and is kept.
    if (m_historyRevision != revision) {
        emit historyChanged();
        co_return;
    }
    m_history = entries;
    m_historyError.reset();
    // Page 0 means that no server page has been applied yet. The cache cannot tell whether more
    // exist, so loading more is offered and will ask for page 1.
    if (!entries.isEmpty() && m_historyPage == 0) {
        m_hasMoreHistory = true;
    }
    emit historyChanged();
    // The server is asked only when the cache has nothing to show.
    if (entries.isEmpty()) {
        auto loading = runLoadHistory(false);
        co_await std::move(loading);
    }
}

void DictationSession::loadHistory(bool more) {
    if (!m_userID || m_refreshing || m_deletingHistory || (more && !m_hasMoreHistory)) {
        return;
    }
    m_historyTask.emplace(runLoadHistory(more));
}

QCoro::Task<void> DictationSession::runLoadHistory(bool more) {
    LifetimeGuard alive(this);
    // The same test as in loadHistory(), repeated because runRefreshHistory() comes here directly.
    if (!m_userID || m_refreshing || m_deletingHistory || (more && !m_hasMoreHistory)) {
        co_return;
    }
    const qint64 userID = *m_userID;
    const Generation::Token account = m_accountGeneration.current();
    const qint64 revision = m_historyRevision;
    m_refreshing = true;
    emit historyChanged();
    const auto sameAccount = [&] {
        return alive && m_accountGeneration.isCurrent(account);
    };
    // Clears the busy flag along with storing the error, so that a failed load can be tried again.
    const auto failWith = [&](const std::exception &error) {
        if (sameAccount()) {
            m_historyError = describe(error);
            m_refreshing = false;
            emit historyChanged();
        }
    };

    // With nothing on screen yet, the cached entries are shown first while the server page is
    // still being fetched.
    if (m_history.isEmpty() && !more) {
        QList<DictationEntry> local;
        try {
            auto reading = m_backend->cachedEntries(userID);
            local = co_await std::move(reading);
        } catch (const std::exception &error) {
            failWith(error);
            co_return;
        }
        if (!sameAccount()) {
            co_return;
        }
        if (m_historyRevision != revision) {
            m_refreshing = false;
            emit historyChanged();
            co_return;
        }
        m_history = local;
        emit historyChanged();
    }

    // Server pages count from 1. After page 2, loading more asks for 3; a plain load asks for 1
    // whatever was loaded before.
    const qint64 pageNumber = more ? m_historyPage + 1 : 1;
    DictationHistoryPage page;
    try {
        auto fetching = m_backend->fetchHistoryPage(userID, pageNumber, kHistoryPageSize);
        page = co_await std::move(fetching);
    } catch (const std::exception &error) {
        failWith(error);
        co_return;
    }
    if (!sameAccount()) {
        co_return;
    }
    m_refreshing = false;
    // The page was requested before the list changed and may not match it any more. It is dropped
    // without moving m_historyPage, so the same page can be requested again.
    if (m_historyRevision != revision) {
        emit historyChanged();
        co_return;
    }
    applyPage(page);
}

void DictationSession::applyPage(const DictationHistoryPage &page) {
    QList<DictationEntry> merged = m_history;
    for (const DictationEntry &entry : page.entries) {
        // The server's version replaces a local entry for the same dictation, matched by either
        // id, so loading a page twice adds no duplicates.
        merged.removeIf([&](const DictationEntry &e) { return sameDictation(e, entry); });
        merged.append(entry);
    }
    // Newest first. The stable sort keeps entries with equal times in their merged order, so they
    // do not swap places from one load to the next.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto &a, const auto &b) { return a.createdAt > b.createdAt; });
    m_history = merged;
    m_historyPage = page.page;
    // On page 2 of 3 there is more to load; on page 3 of 3 there is not.
    m_hasMoreHistory = page.page < page.totalPages;
    m_historyError.reset();
    emit historyChanged();
}

void DictationSession::deleteHistoryEntry(const DictationEntry &entry) {
    // Refused during a load, so that a page fetched before the deletion cannot bring the entry
    // back.
    if (!m_userID || m_deletingHistory || m_refreshing) {
        return;
    }
    m_deletingHistory = true;
    emit historyChanged();
    m_historyTask.emplace(runDeleteHistoryEntry(entry));
}

// The entry is taken by value, because the caller's reference may point into m_history, which can
// change during the wait.
QCoro::Task<void> DictationSession::runDeleteHistoryEntry(DictationEntry entry) {
    LifetimeGuard alive(this);
    const qint64 userID = *m_userID;
    const Generation::Token account = m_accountGeneration.current();
    try {
        auto deleting = m_backend->deleteEntry(entry, userID);
        co_await std::move(deleting);
    } catch (const std::exception &error) {
        if (alive && m_accountGeneration.isCurrent(account)) {
            m_historyError = describe(error);
            m_deletingHistory = false;
            emit historyChanged();
        }
        co_return;
    }
    if (!alive || !m_accountGeneration.isCurrent(account)) {
        co_return;
    }
    ++m_historyRevision;
    // Removed only after the backend call has succeeded; on failure the list stays as it was and
    // the error is shown.
    m_history.removeIf([&](const DictationEntry &e) { return sameDictation(e, entry); });
    m_historyError.reset();
    // Deleting shifts the later entries on the server, so paging starts over. With ten per page,
    // the first entry of page 3 would now be the last of page 2, and continuing with page 3 would
    // miss it.
    m_historyPage = 0;
    m_deletingHistory = false;
    emit historyChanged();
}

// ---- presentation -----------------------------------------------------------

bool DictationSession::screenHasNotch() const {
    const auto screens = m_parts.screens();
    return std::any_of(screens.cbegin(), screens.cend(), [](const auto &s) { return s.hasCameraHousing; });
}

// The notch needs a signed-in user, the notch style and a screen that has a housing.
// updatePresentation() removes a notch activity as soon as one of these is missing.
bool DictationSession::canUseNotch() const {
    return m_userID && m_style == DictationStyle::notch && screenHasNotch();
}

std::optional<DictationScreen> DictationSession::promptNotchScreen() const {
    // Gives a screen only for a prompt that asks for the notch while the notch style is selected;
    // the first screen with a housing is used.
    if (m_style != DictationStyle::notch || !m_pillPrompt || !m_pillPrompt->notch) {
        return std::nullopt;
    }
    for (const DictationScreen &screen : m_parts.screens()) {
        if (screen.hasCameraHousing) {
            return screen;
        }
    }
    return std::nullopt;
}

void DictationSession::setPillPrompt(std::optional<PillPrompt> prompt) {
    // Only stores and announces the prompt. Which overlay shows it is decided by the next
    // updatePresentation().
    m_pillPrompt = std::move(prompt);
    emit presentationChanged();
}

void DictationSession::dismissPrompt(const QUuid &id) {
    // The id has to match, so a late dismissal of an old prompt does not close the one that
    // replaced it.
    if (m_pillPrompt && m_pillPrompt->id == id) {
        m_pillPrompt.reset();
        updatePresentation();
    }
}

void DictationSession::setNotchActivity(std::optional<NotchActivity> activity) {
    m_notchActivity = std::move(activity);
    emit presentationChanged();
}

DictationSession::Placement DictationSession::resolvePlacement() {
    if (m_style == DictationStyle::pill) {
        m_placement.reset();
        return {PlacementKind::pill, std::nullopt};
    }
    const QList<DictationScreen> screens = m_parts.screens();
    // During a dictation the first placement is kept, so the overlay does not jump to another
    // screen when the pointer or the focus moves.
    if (visiblePhase() != Phase::Idle) {
        // A notch is bound to its screen. `contains` compares name, frame and housing, so removing
        // or resizing that screen drops the placement and a new one is chosen below.
        if (m_placement && m_placement->kind == PlacementKind::notch &&
            (!m_placement->screen || !screens.contains(*m_placement->screen))) {
            m_placement.reset();
        }
        if (m_placement) {
            return *m_placement;
        }
        // The overlay goes where the user is typing, and to the pointer's screen when no focused
        // element is known.
        const QPointF anchor = m_parts.insertion->focusedElementCenter().value_or(m_parts.pointer());
        Placement placement{PlacementKind::pill, std::nullopt};
        for (const DictationScreen &screen : screens) {
            if (QRectF(screen.frame).contains(anchor)) {
                // With the primary screen at x 0 to 1919 and a second one to its right, an anchor
                // at x 2500 gives a pill on the second screen, and one at x 500 gives the notch.
                // An anchor on no screen leaves a pill without a screen.
                placement = {screen.hasCameraHousing ? PlacementKind::notch : PlacementKind::pill, screen};
                break;
            }
        }
        m_placement = placement;
        return placement;
    }
    // Dropped while idle, so the next dictation picks its screen afresh.
    m_placement.reset();
    if (m_pillPrompt && !m_pillPrompt->notch) {
        return {PlacementKind::pill, std::nullopt};
    }
    // The virtual notch is no camera housing: with nothing in it, an idle
    // notch would be an empty window over the top of the screen. The idle
    // overlay is the pill, as on a screen without a housing.
    if (!m_notchActivity && !m_pillPrompt) {
        return {PlacementKind::pill, std::nullopt};
    }
    for (const DictationScreen &screen : screens) {
        if (screen.hasCameraHousing) {
            return {PlacementKind::notch, screen};
        }
    }
    return {PlacementKind::pill, std::nullopt};
}

void DictationSession::updatePresentation() {
    if (m_notchActivity && !canUseNotch()) {
        // Copied and cleared before the fallback runs: if the fallback calls back into the
        // session, it must find the activity gone, or it would be run again.
        const NotchActivity removed = *m_notchActivity;
        m_notchActivity.reset();
        if (removed.fallback) {
            removed.fallback();
        }
    }
    // A prompt meant only for the notch does not count when there is no notch screen for it, so it
    // does not bring up the pill instead.
    const bool promptWantsOverlay = m_pillPrompt && (!m_pillPrompt->notchOnly || promptNotchScreen());
    Overlay overlay = Overlay::Hidden;
    std::optional<DictationScreen> screen;
    // Prompts and notch activities appear even with dictation switched off; only the idle pill and
    // a running dictation depend on m_enabled.
    const bool needed = promptWantsOverlay || m_notchActivity ||
                        (m_enabled && (m_showIdlePill || visiblePhase() != Phase::Idle));
    // Without a signed-in user the overlay is hidden whatever else is set, and the kept placement
    // is forgotten.
    if (!m_userID || !needed) {
        m_placement.reset();
    } else {
        const Placement placement = resolvePlacement();
        overlay = placement.kind == PlacementKind::notch ? Overlay::Notch : Overlay::Pill;
        screen = placement.screen;
    }
    m_overlay = overlay;
    m_overlayScreen = screen;
    emit presentationChanged();
}

void DictationSession::copyResult() {
    if (m_resultText.isEmpty()) {
        return;
    }
    // Only the message changes here; phase and result stay, so the text can be copied again.
    m_parts.copyText(m_resultText);
    setMessage(L10n::text(QStringLiteral("common.copied")));
    updatePresentation();
}
