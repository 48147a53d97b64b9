/*
 * Turns microphone use into meeting prompts and carries out the answers. Monitor changes and a
 * periodic tick both lead to evaluate(), which matches microphone users to meetings, drops ignored
 * ones and feeds the rest to the detector, whose events open or withdraw prompts. Buttons and
 * timeouts come back through callbacks made by action(), which may change settings or drive the
 * recording session. Monitoring runs only while detection is both enabled and available. The
 * coroutines can outlive this object, so they check for it after a wait before using its members.
 */
#include "meetings/MeetingDetection.h"

#include "capture/RecordingSession.h"
#include "capture/UserNotification.h"
#include "meetings/MeetingLog.h"
#include "meetings/MeetingPromptController.h"
#include "meetings/MeetingPromptHost.h"
#include "meetings/MicrophoneActivityMonitor.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/defaults/Defaults.h"
#include "platform/json/Json.h"
#include "platform/json/Rfc3339.h"
#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>

namespace {

using Glow = MeetingPrompt::Glow;
using Result = RecordingSession::FinishResult;

using L10n::text;

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// All or nothing: one entry that is not an object with a string key and a string name rejects the
// whole list. [{"key":"a","name":"A"},{"key":"b"}] gives nullopt, while [] gives an empty list.
std::optional<QList<MeetingDetection::IgnoredApp>> decodeIgnoredApps(const QByteArray &data) {
    QList<MeetingDetection::IgnoredApp> apps;
    try {
        const QJsonArray array = Json::parseArray(data);
        for (const QJsonValue &value : array) {
            if (!value.isObject() || !value.toObject().value(QStringLiteral("key")).isString() ||
                !value.toObject().value(QStringLiteral("name")).isString()) {
                return std::nullopt;
            }
            const QJsonObject object = value.toObject();
            apps.append({object.value(QStringLiteral("key")).toString(),
                         object.value(QStringLiteral("name")).toString()});
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return apps;
}

} // namespace

MeetingDetection::MeetingDetection(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(dependencies) {
    m_monitor = new MicrophoneActivityMonitor(*m_deps.microphoneUse, this);
    m_prompt = new MeetingPromptController(*m_deps.promptHost, *m_deps.sleeper, this);
    m_detector.holdDelay = 2.0;
    m_detector.endDelay = 5.0;

    const QVariant storedEnabled = m_deps.defaults->value(enabledKey);
    // Only a stored bool counts: with no value, or one of another type, detection starts enabled.
    m_enabled = storedEnabled.typeId() == QMetaType::Bool ? storedEnabled.toBool() : true;
    if (const std::optional<QByteArray> data = m_deps.defaults->data(ignoredAppsKey)) {
        // A list that can't be decoded is taken as empty; the stored bytes stay until the next
        // persistIgnoredApps().
        m_ignoredApps = decodeIgnoredApps(*data).value_or(QList<IgnoredApp>());
    }
    if (const std::optional<QString> stored = m_deps.defaults->string(snoozedUntilKey)) {
        const std::optional<QDateTime> until = Rfc3339::parse(*stored);
        // A snooze that ran out while the app was closed is not restored: stored 10:00, started
        // 10:05, m_snoozedUntil stays empty.
        if (until && *until > m_deps.clock->now()) {
            m_snoozedUntil = until;
        }
    }

    for (auto signal : {&MeetingDetection::enabledChanged, &MeetingDetection::ignoredAppsChanged,
                        &MeetingDetection::snoozedUntilChanged, &MeetingDetection::liveMeetingChanged}) {
        connect(this, signal, this, &MeetingDetection::changed);
    }

    // The callbacks hold this object weakly: the recording session is not owned here and can still
    // call savedFromNotch after it is gone.
    QPointer<MeetingDetection> self(this);
    m_monitor->onChange = [self](const QList<MicrophoneUser> &) {
        if (self) {
            self->evaluate();
        }
    };
    // Queued: the handler sees the session after the change took effect.
    connect(m_deps.recording, &RecordingSession::changed, this, &MeetingDetection::recordingChanged,
            Qt::QueuedConnection);
    m_deps.recording->savedFromNotch = [self] {
        if (self) {
            self->m_prompt->flashSaved(Glow::flashSuccess);
        }
    };
}

MeetingDetection::~MeetingDetection() {
    // Cancels the sleep tick() waits in, so the loop ends without using this object again.
    if (m_ticker) {
        m_ticker->cancel();
    }
}

// Settings ------------------------------------------------------------------

void MeetingDetection::setEnabled(bool enabled) {
    // The setting is written and monitoring restarted even when the value is unchanged; only the
    // signal depends on a change. Its listeners run before updateMonitoring(), so isMonitoring()
    // still gives them the old state.
    const bool changed = m_enabled != enabled;
    m_enabled = enabled;
    m_deps.defaults->set(enabledKey, enabled);
    if (changed) {
        Q_EMIT enabledChanged();
    }
    updateMonitoring();
}

void MeetingDetection::setAvailable(bool available) {
    // Only stores the flag. evaluate() obeys it at once, but the monitor and the ticker start or
    // stop at the next updateMonitoring().
    m_available = available;
}

QVariantList MeetingDetection::ignoredAppsList() const {
    QVariantList list;
    for (const IgnoredApp &app : m_ignoredApps) {
        list.append(QVariantMap{{QStringLiteral("key"), app.key}, {QStringLiteral("name"), app.name}});
    }
    return list;
}

bool MeetingDetection::isSnoozed() const {
    // An expired snooze needs no clearing, since the time is compared on each call: with 10:00
    // stored, 09:59 is snoozed and 10:00 no longer is.
    return m_snoozedUntil && *m_snoozedUntil > m_deps.clock->now();
}

void MeetingDetection::resumeFromSnooze() {
    m_deps.defaults->remove(snoozedUntilKey);
    // Read before the reset below, which would make it false. The reset in turn must precede
    // detected(), which shows nothing while isSnoozed().
    const bool wasSnoozed = isSnoozed();
    if (m_snoozedUntil) {
        m_snoozedUntil.reset();
        Q_EMIT snoozedUntilChanged();
    }
    // A call that began during the snooze was detected without a prompt and
    // stays detected: offer it now, as "Detect again" does for an ignored app.
    using Kind = MeetingPromptController::Content::Kind;
    // A Meeting ended prompt counts as free because detected() withdraws it; other content is left
    // alone.
    const bool promptFree = !m_prompt->content() || m_prompt->content()->kind == Kind::ended;
    if (wasSnoozed && m_enabled && m_available && promptFree && !m_detector.active.isEmpty()) {
        detected(m_detector.active.first());
    }
}

bool MeetingDetection::isMonitoring() const {
    return m_ticker.has_value();
}

// Monitoring ----------------------------------------------------------------

void MeetingDetection::updateMonitoring() {
    const bool on = m_enabled && m_available;
    MeetingLog::write(
        QStringLiteral("Monitoring %1 (enabled: %2, available: %3)")
            .arg(on ? QStringLiteral("on") : QStringLiteral("off"), flag(m_enabled), flag(m_available)));
    // The old loop is cancelled before a new token is made, so repeated calls while on leave one
    // ticker running, not two.
    if (m_ticker) {
        m_ticker->cancel();
        m_ticker.reset();
    }
    if (on) {
        m_monitor->start();
        m_ticker = CancelToken();
        // tick() sleeps before its first pass, so the evaluate() after it covers calls already
        // under way.
        tick(*m_ticker);
        evaluate();
        return;
    }
    m_monitor->stop();
    // What was found so far is cleared here, because evaluate() returns early while monitoring is
    // off and would not clean it up.
    m_detector.reset();
    setLiveMeeting(std::nullopt);
    m_prompt->dismiss();
}

// The token comes by value, because m_ticker can be reset or replaced while this loop is still
// asleep.
QCoro::Task<void> MeetingDetection::tick(CancelToken cancel) {
    LifetimeGuard alive(this);
    Sleeper *sleeper = m_deps.sleeper;
    while (true) {
        bool cancelled = false;
        try {
            QCoro::Task<void> waiting = sleeper->sleep(evaluationInterval, cancel);
            co_await std::move(waiting);
        } catch (const CancelledError &) {
            cancelled = true;
        }
        // Checked after each sleep and before a member is used: the wait may end by cancellation
        // or after this object was destroyed.
        if (cancelled || cancel.isCancelled() || !alive) {
            co_return;
        }
        m_monitor->reload();
        evaluate();
    }
}

void MeetingDetection::evaluate() {
    // Needed for calls from ignore(), stopIgnoring() and the monitor, which can come while
    // monitoring is off.
    if (!m_enabled || !m_available) {
        return;
    }
    QList<MeetingApp> meetings =
        MeetingApp::match(m_monitor->users(), m_deps.ownPid, m_detector.active, *m_deps.applications);
    // Ignored apps go out before the detector sees the list, so to the detector an ignored call is
    // one that isn't running.
    meetings.removeIf([this](const MeetingApp &meeting) {
        return std::any_of(m_ignoredApps.cbegin(), m_ignoredApps.cend(),
                           [&meeting](const IgnoredApp &app) { return app.key == meeting.key; });
    });
    // This runs on each tick, so a log line is written only when the calls differ from those last
    // logged; a list that became empty is logged too.
    if (meetings != m_lastLoggedMeetings) {
        m_lastLoggedMeetings = meetings;
        QStringList written;
        for (const MeetingApp &meeting : std::as_const(meetings)) {
            written.append(QStringLiteral("%1 [%2]").arg(meeting.name, meeting.key));
        }
        MeetingLog::write(QStringLiteral("Calls: ") + written.join(QStringLiteral(", ")));
    }
    // Events are handled after the whole update, so detected() and ended() see m_detector.active
    // as it stands after all of them.
    const QList<MeetingDetector::Event> events = m_detector.update(meetings, m_deps.clock->now());
    for (const MeetingDetector::Event &event : events) {
        handle(event);
    }

    std::optional<MeetingApp> live;
    if (!m_deps.recording->isBusy() && !m_detector.active.isEmpty()) {
        // The map is ordered by key: its first entry sorts first.
        live = m_detector.active.first();
    }
    setLiveMeeting(live);
}

void MeetingDetection::setLiveMeeting(std::optional<MeetingApp> meeting) {
    if (m_liveMeeting == meeting) {
        return;
    }
    m_liveMeeting = std::move(meeting);
    Q_EMIT liveMeetingChanged();
}

// Events --------------------------------------------------------------------

void MeetingDetection::handle(const MeetingDetector::Event &event) {
    if (event.kind == MeetingDetector::Event::Kind::detected) {
        detected(event.meeting);
    } else {
        ended(event.meeting);
    }
}

void MeetingDetection::detected(const MeetingApp &meeting) {
    using Kind = MeetingPromptController::Content::Kind;
    // Must come before the busy check, whose early return would leave the ended prompt up; its
    // timeout would then finish the recording while the new call runs.
    if (m_prompt->content() && m_prompt->content()->kind == Kind::ended) {
        MeetingLog::write(QStringLiteral("Detected %1; withdrawing Meeting ended").arg(meeting.name));
        m_prompt->dismiss();
    }
    if (m_deps.recording->isBusy()) {
        MeetingLog::write(
            QStringLiteral("Detected %1; no prompt, Corvane is already capturing").arg(meeting.name));
        return;
    }
    if (isSnoozed()) {
        MeetingLog::write(QStringLiteral("Detected %1; no prompt, snoozed").arg(meeting.name));
        return;
    }
    MeetingLog::write(QStringLiteral("Detected %1; showing prompt").arg(meeting.name));
    // Counts only calls that get a prompt: one met while busy or snoozed has returned above.
    m_deps.analytics->track(AnalyticsEvent::meetingDetected(meeting.name, meeting.browser.has_value()));

    MeetingPromptController::DetectedActions actions;
    actions.start = action(meeting, &MeetingDetection::startAction);
    actions.dismiss = action(meeting, &MeetingDetection::dismissAction);
    actions.timeout = action(meeting, &MeetingDetection::detectedTimeoutAction);
    actions.snooze = action(meeting, &MeetingDetection::snoozeAction);
    actions.ignore = action(meeting, &MeetingDetection::ignoreAction);
    actions.openSettings = action(meeting, &MeetingDetection::openSettingsAction);
    m_prompt->showDetected(meeting, std::move(actions));
}

void MeetingDetection::ended(const MeetingApp &meeting) {
    using Kind = MeetingPromptController::Content::Kind;
    MeetingLog::write(QStringLiteral("Ended %1").arg(meeting.name));
    // Compares kind and meeting, so a prompt for another call stays up when this one ends.
    if (m_prompt->content() == MeetingPromptController::Content{Kind::detected, meeting}) {
        m_prompt->dismiss();
    }
    // Asks only about a meeting being recorded, and only once no call is left: with calls A and B,
    // A's end returns here while B is active, and B's end shows the prompt.
    if (!m_deps.recording->isCapturing() || m_deps.recording->recorder()->mode() != RecordingMode::Meeting ||
        !m_detector.active.isEmpty()) {
        return;
    }
    MeetingPromptController::EndedActions actions;
    actions.finish = action(meeting, &MeetingDetection::finishAction);
    actions.keep = action(meeting, &MeetingDetection::keepAction);
    actions.timeout = action(meeting, &MeetingDetection::endedTimeoutAction);
    m_prompt->showEnded(meeting, m_deps.recording, std::move(actions));
}

void MeetingDetection::track(const QString &prompt, const QString &action, const MeetingApp &meeting) {
    m_deps.analytics->track(AnalyticsEvent::meetingPromptAction(prompt, action, meeting.name));
}

// Actions -------------------------------------------------------------------

std::function<void()> MeetingDetection::action(const MeetingApp &meeting, Action run) {
    // Held weakly; and the prompt that holds the callback may be dropped while
    // it runs, so it works on copies.
    return [self = QPointer<MeetingDetection>(this), meeting, run] {
        const QPointer<MeetingDetection> detection = self;
        const MeetingApp app = meeting;
        if (detection) {
            (detection.data()->*run)(app);
        }
    };
}

void MeetingDetection::dismissAction(const MeetingApp &meeting) {
    track(QStringLiteral("detected"), QStringLiteral("dismiss"), meeting);
    m_prompt->dismiss();
}

void MeetingDetection::detectedTimeoutAction(const MeetingApp &meeting) {
    // The prompt controller takes the prompt down itself.
    track(QStringLiteral("detected"), QStringLiteral("timeout"), meeting);
}

void MeetingDetection::snoozeAction(const MeetingApp &meeting) {
    track(QStringLiteral("detected"), QStringLiteral("snooze"), meeting);
    snooze();
}

void MeetingDetection::ignoreAction(const MeetingApp &meeting) {
    track(QStringLiteral("detected"), QStringLiteral("ignore"), meeting);
    ignore(meeting);
}

void MeetingDetection::openSettingsAction(const MeetingApp &) {
    m_prompt->dismiss();
    openSettingsWindow();
}

void MeetingDetection::keepAction(const MeetingApp &meeting) {
    track(QStringLiteral("ended"), QStringLiteral("keep"), meeting);
    m_prompt->dismiss();
}

void MeetingDetection::endedTimeoutAction(const MeetingApp &meeting) {
    track(QStringLiteral("ended"), QStringLiteral("auto_save"), meeting);
    // Unlike the detected timeout, this one takes the prompt down itself, before autoSave() may
    // flash the saved card.
    m_prompt->dismiss();
    autoSave();
}

void MeetingDetection::startAction(const MeetingApp &meeting) {
    track(QStringLiteral("detected"), QStringLiteral("start"), meeting);
    m_prompt->dismiss();
    startRecording();
}

void MeetingDetection::recordLiveMeeting() {
    if (!m_liveMeeting) {
        return;
    }
    // Tracked first, while m_liveMeeting is still set: recordingChanged() clears it once the
    // session is busy. It counts under the detected prompt even if none is showing.
    track(QStringLiteral("detected"), QStringLiteral("menu_bar_start"), *m_liveMeeting);
    m_prompt->dismiss();
    startRecording();
}

void MeetingDetection::snooze() {
    m_prompt->dismiss();
    const QDateTime until = m_deps.clock->now().addSecs(snoozeSeconds);
    m_snoozedUntil = until;
    // Stored as text that the constructor parses back, so the snooze outlasts a restart.
    m_deps.defaults->set(snoozedUntilKey, Rfc3339::formatWithMilliseconds(until));
    Q_EMIT snoozedUntilChanged();
}

void MeetingDetection::ignore(const MeetingApp &meeting) {
    // The meeting must not be a reference into the prompt, which may be dropped here; action()
    // passes a copy.
    m_prompt->dismiss();
    if (std::any_of(m_ignoredApps.cbegin(), m_ignoredApps.cend(),
                    [&meeting](const IgnoredApp &app) { return app.key == meeting.key; })) {
        return;
    }
    // Matched by key but listed by browser first: a meeting named "Google Meet" with browser
    // "Chrome" is listed as "Chrome".
    m_ignoredApps.append({meeting.key, meeting.browser.value_or(meeting.name)});
    Q_EMIT ignoredAppsChanged();
    persistIgnoredApps();
    evaluate();
}

void MeetingDetection::stopIgnoring(const QString &key) {
    const qsizetype removed =
        m_ignoredApps.removeIf([&key](const IgnoredApp &app) { return app.key == key; });
    // An unknown key sends no signal, though the list is still written and evaluated. Evaluating
    // now lets a running call reach the detector without waiting for the next tick.
    if (removed > 0) {
        Q_EMIT ignoredAppsChanged();
    }
    persistIgnoredApps();
    evaluate();
}

void MeetingDetection::persistIgnoredApps() {
    // Must write the shape decodeIgnoredApps() accepts, or the next start drops the whole list. An
    // empty list is stored as [], not removed.
    QJsonArray array;
    for (const IgnoredApp &app : std::as_const(m_ignoredApps)) {
        array.append(QJsonObject{{QStringLiteral("key"), app.key}, {QStringLiteral("name"), app.name}});
    }
    m_deps.defaults->set(ignoredAppsKey, Json::compact(array));
}

void MeetingDetection::finishAction(const MeetingApp &meeting) {
    track(QStringLiteral("ended"), QStringLiteral("finish"), meeting);
    m_prompt->dismiss();
    RecordingSession *recording = m_deps.recording;
    // Outside the notch the panel opens first and finishAndSave() flashes the saved card; in the
    // notch savedFromNotch does that, so nothing is flashed here.
    if (!recording->inNotch()) {
        recording->showPanel();
        finishAndSave();
        return;
    }
    if (recording->finish() == Result::Saved) {
        // On success the session calls savedFromNotch, which shows the saved card.
        recording->save();
    }
}

QCoro::Task<void> MeetingDetection::finishAndSave() {
    LifetimeGuard alive(this);
    QPointer<RecordingSession> recording = m_deps.recording;
    // Saved from finish() only clears the way for save(); whether the recording was stored is the
    // bool awaited below.
    if (recording->finish() != Result::Saved) {
        co_return;
    }
    QCoro::Task<bool> saving = recording->save();
    const bool saved = co_await std::move(saving);
    // The object can be destroyed during the save, and m_prompt with it.
    if (saved && alive) {
        m_prompt->flashSaved(Glow::flashSuccess);
    }
}

QCoro::Task<void> MeetingDetection::autoSave() {
    LifetimeGuard alive(this);
    QPointer<RecordingSession> recording = m_deps.recording;
    // Taken before finish() and the wait, because it is used after them, when the session may have
    // moved on.
    const bool wasInNotch = recording->inNotch();
    // A save already running is someone else's; only a recording without a
    // file ends here as a failure.
    const bool saveRunning = recording->isSaving();
    Result outcome = Result::Nothing;
    // If finish() gives Saved, save() decides between Saved and Failed. NeedsConsent is kept. Any
    // other result becomes Failed, or stays Nothing if a save was already running.
    const Result finished = recording->finish();
    if (finished == Result::Saved) {
        QCoro::Task<bool> saving = recording->save();
        const bool saved = co_await std::move(saving);
        // The session may be gone after the wait. The other branches don't suspend, so the switch
        // below uses the pointer without another test.
        if (!recording) {
            co_return;
        }
        outcome = saved ? Result::Saved : Result::Failed;
    } else if (finished == Result::NeedsConsent) {
        outcome = Result::NeedsConsent;
    } else if (!saveRunning) {
        outcome = Result::Failed;
    }
    MeetingLog::write(QStringLiteral("Meeting ended unanswered; finished: %1")
                          .arg(RecordingSession::finishResultName(outcome)));

    const QString stoppedTitle = text("mac.recording.alert.recordingStopped", "Recording stopped");
    switch (outcome) {
    case Result::Saved:
        // In the notch savedFromNotch flashes the card, so a second flash is skipped. The
        // notification uses nothing of this object and is posted even if it is gone.
        if (!wasInNotch && alive) {
            m_prompt->flashSaved(Glow::flashSuccess);
        }
        UserNotification::post(text("mac.meeting.autoSave.savedTitle", "Meeting saved"),
                               text("mac.meeting.autoSave.savedBody",
                                    "Your call ended, so Corvane finished and saved the recording."));
        break;
    case Result::NeedsConsent:
        // No save() was started on this path; the panel is shown so that the user can still save.
        recording->showPanel();
        UserNotification::post(stoppedTitle, text("mac.meeting.autoSave.consentBody",
                                                  "Your call ended. Open Corvane to save the recording."));
        break;
    case Result::Failed:
        recording->showPanel();
        UserNotification::post(stoppedTitle,
                               text("mac.meeting.autoSave.failedBody",
                                    "Your call ended, but the recording couldn’t be saved. Open Corvane to "
                                    "retry or export it."));
        break;
    // Reached when another save was already running: no panel and no notification come from here.
    case Result::Nothing:
        break;
    }
}

void MeetingDetection::recordingChanged() {
    using Kind = MeetingPromptController::Content::Kind;
    RecordingSession *recording = m_deps.recording;
    const auto &content = m_prompt->content();
    // An ended prompt goes once capturing stops, a detected one once the session is busy, however
    // that came about. content refers to the controller's own state, which dismiss() can change,
    // so it is not read again afterwards.
    if (content && content->kind == Kind::ended && !recording->isCapturing()) {
        m_prompt->dismiss();
    } else if (content && content->kind == Kind::detected && recording->isBusy()) {
        m_prompt->dismiss();
    }
    // Only clears: after the recording, the next evaluate() sets the live meeting again if a call
    // is still active.
    if (recording->isBusy()) {
        setLiveMeeting(std::nullopt);
    }
}
