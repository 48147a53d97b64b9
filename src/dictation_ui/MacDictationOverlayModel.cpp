/*
 * Turns a dictation session into the values the pill and notch overlays bind to. refresh() takes a
 * state snapshot from the session, setState() stores it and emits changed() when a compared field
 * differs, and the getters derive content, colours, sizes and texts from that snapshot plus the
 * hover, peek, appearance and motion flags. Levels and the notch shape have signals of their own,
 * so frequent level updates do not make the other bindings run again. User actions travel the
 * other way, through callbacks that attach() points at the session.
 */
#include "MacDictationOverlayModel.h"

#include "app/services/L10n.h"
#include "app/services/LanguageManager.h"
#include "dictation_ui/MacDictationOverlayTexts.h"

using Phase = MacDictationOverlayState::Phase;

namespace {

// Arming counts as live, so the wave and the microphone label appear before recording proper
// begins.
bool isLivePhase(Phase phase) {
    return phase == Phase::Arming || phase == Phase::Recording;
}

// In seconds of recording: 15 short of the two-minute maximum that the settings page states.
constexpr double kElapsedWarning = 105;

} // namespace

MacDictationOverlayModel::MacDictationOverlayModel(QObject *parent) : QObject(parent) {
    // A language switch alters the texts but not the state, so setState() would find nothing new;
    // changed() is forwarded directly to have the texts read again.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &MacDictationOverlayModel::changed);
}

// Needs a live session, as the connections below are made without a null check. Call it once per
// session: another call adds a second set of connections, and each signal would then refresh
// twice. `isOnline` may be empty.
void MacDictationOverlayModel::attach(MacDictationSession *session, std::function<bool()> isOnline) {
    m_session = session;
    m_isOnline = std::move(isOnline);
    // The three callbacks look at m_session when they run and do not capture the `session`
    // argument, so they act on the session attached at that moment and do nothing when there is
    // none.
    onCopy = [this] {
        if (m_session) {
            m_session->copyResult();
        }
    };
    onRetry = [this] {
        // Asks the session itself, because the button was shown from a snapshot that may be out of
        // date by the time it is pressed.
        if (m_session && m_session->canRetry()) {
            m_session->retry();
        }
    };
    onCancel = [this] {
        if (m_session) {
            m_session->cancel();
        }
    };
    for (auto signal : {&MacDictationSession::phaseChanged, &MacDictationSession::messageChanged,
                        &MacDictationSession::resultChanged, &MacDictationSession::shortcutReadyChanged,
                        &MacDictationSession::settingsChanged, &MacDictationSession::presentationChanged}) {
        connect(session, signal, this, &MacDictationOverlayModel::refresh);
    }
    // Kept apart from the loop above because this signal also brings new levels. The refresh()
    // that follows emits nothing while the recorded time stays within the same whole second and
    // the other compared fields are unchanged.
    connect(session, &MacDictationSession::recorderChanged, this, [this] {
        if (!m_session) {
            return;
        }
        // Levels go straight to the line; the rest only when it changed.
        setLevels(m_session->levels());
        refresh();
    });
    // Shows the session's present state at once, without waiting for its first signal.
    refresh();
}

void MacDictationOverlayModel::refresh() {
    if (!m_session) {
        return;
    }
    // Stored before setState(), whose changed() can make QML read notchView() straight away.
    m_notchActivityView = m_session->notchActivityView();
    // Without an isOnline callback the model counts as online.
    setState(MacDictationOverlayState::from(*m_session, m_isOnline ? m_isOnline() : true));
}

void MacDictationOverlayModel::setState(const MacDictationOverlayState &state) {
    // Recorded time is compared in whole seconds: going from 12.2 to 12.9 is silent, and 12.9 to
    // 13.0 emits. Prompts are compared by id, with nullopt standing for no prompt, so a prompt
    // appearing, vanishing or being replaced by one with another id counts as a change. A new
    // state field that a getter uses has to be added here, or its changes will not reach QML.
    const bool same = m_state.phase == state.phase && m_state.message == state.message &&
                      m_state.resultPasted == state.resultPasted && m_state.stoppedAtLimit == state.stoppedAtLimit &&
                      m_state.canRetry == state.canRetry && m_state.hasPendingRecording == state.hasPendingRecording &&
                      m_state.online == state.online && m_state.shortcutReady == state.shortcutReady &&
                      m_state.shortcutKey == state.shortcutKey && m_state.targetAppName == state.targetAppName &&
                      m_state.hasNotchActivity == state.hasNotchActivity &&
                      int(m_state.recordedSeconds) == int(state.recordedSeconds) &&
                      (m_state.prompt ? std::optional<QUuid>(m_state.prompt->id) : std::nullopt) ==
                          (state.prompt ? std::optional<QUuid>(state.prompt->id) : std::nullopt);
    // Stored even when nothing counts as changed, so the fraction of a second and the other
    // uncompared details are current at the next read.
    m_state = state;
    if (!same) {
        Q_EMIT changed();
    }
}

// Has its own signal, so a new level list makes the line read its data again and leaves the texts,
// colours and sizes alone.
void MacDictationOverlayModel::setLevels(const QList<float> &levels) {
    if (m_levels == levels) {
        return;
    }
    m_levels = levels;
    Q_EMIT levelsChanged();
}

// Hovering feeds the pill's hint and elapsed time as well as the notch's content and visibility,
// so it goes out through the general changed() signal.
void MacDictationOverlayModel::setHovering(bool hovering) {
    if (m_hovering != hovering) {
        m_hovering = hovering;
        Q_EMIT changed();
    }
}

void MacDictationOverlayModel::setPeeking(bool peeking) {
    if (m_peeking != peeking) {
        m_peeking = peeking;
        Q_EMIT changed();
    }
}

void MacDictationOverlayModel::setDark(bool dark) {
    if (m_dark != dark) {
        m_dark = dark;
        Q_EMIT changed();
    }
}

void MacDictationOverlayModel::setReduceMotion(bool reduce) {
    if (m_reduceMotion != reduce) {
        m_reduceMotion = reduce;
        Q_EMIT changed();
    }
}

QColor MacDictationOverlayModel::accent() const {
    return m_dark ? QColor::fromRgbF(0.231f, 0.51f, 0.965f) : QColor::fromRgbF(0.118f, 0.227f, 0.541f);
}

QColor MacDictationOverlayModel::warning() const {
    return m_dark ? QColor(255, 159, 10) : QColor(230, 120, 0);
}

QColor MacDictationOverlayModel::success() const {
    return m_dark ? QColor(48, 209, 88) : QColor(36, 160, 70);
}

// The order sets the priority: a message hides the level line, and a prompt waits until the phase
// is Idle and there is no message. A failed or finished dictation without a message still gets the
// level line.
MacDictationOverlayModel::PillContent MacDictationOverlayModel::pillContent() const {
    if (m_state.showsMessage()) {
        return PillContent::Message;
    }
    if (m_state.phase != Phase::Idle) {
        return PillContent::Level;
    }
    return m_state.pillPrompt() ? PillContent::Prompt : PillContent::Idle;
}

bool MacDictationOverlayModel::showsHint() const {
    return pillContent() == PillContent::Idle && m_hovering;
}

bool MacDictationOverlayModel::live() const {
    return isLivePhase(m_state.phase);
}

// The time needs both a live phase and the pointer over the overlay. levelTrailing() narrows its
// gap on the same condition.
bool MacDictationOverlayModel::showsElapsed() const {
    return live() && m_hovering;
}

QString MacDictationOverlayModel::elapsedText() const {
    return MacDictationSession::dictationElapsedText(m_state.recordedSeconds);
}

// Reached at exactly 105 seconds. The phase is not tested, so this says nothing about whether the
// time is being shown.
bool MacDictationOverlayModel::elapsedWarning() const {
    return m_state.recordedSeconds >= kElapsedWarning;
}

// Failed shares the resting line with Idle, because just Result and Processing have a mode of
// their own once the live phases are handled.
MacInkLine::Mode MacDictationOverlayModel::inkMode() const {
    if (live()) {
        return MacInkLine::Mode::Live;
    }
    switch (m_state.phase) {
    case Phase::Result:
        return MacInkLine::Mode::Done;
    case Phase::Processing:
        return MacInkLine::Mode::Busy;
    default:
        break;
    }
    return MacInkLine::Mode::Idle;
}

// Tests the content and not the phase, so an idle pill with a prompt gets the 56 wide size and not
// the small 16 by 8 one.
QSizeF MacDictationOverlayModel::pillInkSize() const {
    if (pillContent() == PillContent::Idle) {
        return {16, 8};
    }
    return live() ? QSizeF(64, 16) : QSizeF(56, 16);
}

qreal MacDictationOverlayModel::pillRadius() const {
    return pillContent() == PillContent::Prompt ? 18 : 13;
}

qreal MacDictationOverlayModel::pillPadding() const {
    return pillContent() == PillContent::Prompt ? 8 : 3;
}

// Leaves a small gap when the elapsed time follows the line, and a wider margin when the line is
// the last thing in the row.
qreal MacDictationOverlayModel::levelTrailing() const {
    return showsElapsed() ? 4 : 12;
}

QString MacDictationOverlayModel::statusText() const {
    return MacDictationOverlayTexts::statusText(m_state);
}

QString MacDictationOverlayModel::idleHint() const {
    return MacDictationOverlayTexts::idleHint(m_state);
}

// Failure is tested first, since resultPasted describes a result. A result that was not pasted
// gets the clipboard symbol.
QString MacDictationOverlayModel::messageSymbol() const {
    if (m_state.phase == Phase::Failed) {
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    return m_state.resultPasted ? QStringLiteral("checkmark") : QStringLiteral("doc.on.clipboard");
}

QColor MacDictationOverlayModel::messageColor() const {
    return m_state.phase == Phase::Failed ? warning() : accent();
}

bool MacDictationOverlayModel::showsCopy() const {
    return m_state.phase == Phase::Result;
}

bool MacDictationOverlayModel::showsRetry() const {
    return m_state.canRetry;
}

// Closing with a recording still pending gives that recording up, so the tooltip says so and not
// just "Dismiss".
QString MacDictationOverlayModel::closeHelp() const {
    return m_state.hasPendingRecording ? discardHelp()
                                       : L10n::text(QStringLiteral("mac.dictation.pill.dismiss"), QStringLiteral("Dismiss"));
}

// While live the line is a level meter and is named as one; otherwise its label is the same status
// text the overlay shows.
QString MacDictationOverlayModel::lineLabel() const {
    if (live()) {
        return L10n::text(QStringLiteral("mac.dictation.pill.micLevel"), QStringLiteral("Microphone level"));
    }
    return statusText();
}

QVariant MacDictationOverlayModel::promptView() const {
    if (const MacPillPrompt *prompt = m_state.pillPrompt()) {
        return prompt->view;
    }
    return {};
}

// Priorities differ from the pill's: here a notch prompt comes before messages and even a live
// recording. An activity gives way to dictation, and hovering matters once nothing else has
// claimed the notch.
MacDictationOverlayModel::NotchContent MacDictationOverlayModel::notchContent() const {
    if (m_state.notchPrompt()) {
        return NotchContent::NotchPrompt;
    }
    if (m_state.showsMessage()) {
        return NotchContent::Card;
    }
    if (live()) {
        return NotchContent::Live;
    }
    if (m_state.phase == Phase::Processing) {
        return NotchContent::Processing;
    }
    if (m_state.phase == Phase::Result) {
        return NotchContent::Result;
    }
    if (m_state.hasNotchActivity) {
        return NotchContent::Activity;
    }
    return m_hovering ? NotchContent::IdleHint : NotchContent::Bare;
}

QString MacDictationOverlayModel::headline() const {
    return MacDictationOverlayTexts::notchHeadline(m_state);
}

// An empty string means there is no key to show, because dictation is not ready to start.
QString MacDictationOverlayModel::keycap() const {
    return MacDictationOverlayTexts::readyToDictate(m_state) ? MacDictationOverlayTexts::keycapLabel(m_state.shortcutKey)
                                                              : QString();
}

QSizeF MacDictationOverlayModel::notchInkSize() const {
    if (live()) {
        return {150, 20};
    }
    return m_state.phase == Phase::Result ? QSizeF(20, 20) : QSizeF(80, 20);
}

QColor MacDictationOverlayModel::notchInkColor() const {
    // The notch is black in both appearances: its line uses the light-on-dark accent.
    if (m_state.phase == Phase::Result) {
        return QColor(48, 209, 88);
    }
    return QColor::fromRgbF(0.231f, 0.51f, 0.965f);
}

// Hovering or an activity can make the notch visible, but neither gives it a glow; that takes a
// phase other than Idle or a notch prompt.
bool MacDictationOverlayModel::glowing() const {
    return notchVisible() && (m_state.phase != Phase::Idle || m_state.notchPrompt());
}

QColor MacDictationOverlayModel::glowColor() const {
    // A halo, not a border: the colour at a fraction of its strength.
    QColor color = glowTone();
    color.setAlphaF(0.55f);
    return color;
}

// The phase outranks the prompt, so a prompt's own tone is used while Idle. During Arming,
// Recording and Processing the glow has the ink colour whatever the prompt asks for.
QColor MacDictationOverlayModel::glowTone() const {
    const QColor ink = QColor::fromRgbF(0.231f, 0.51f, 0.965f);
    const QColor green(48, 209, 88);
    const QColor orange(255, 159, 10);
    switch (m_state.phase) {
    case Phase::Failed:
        return orange;
    case Phase::Result:
        return m_state.resultPasted ? green : ink;
    case Phase::Idle:
        break;
    default:
        return ink;
    }
    const MacPillPrompt *prompt = m_state.notchPrompt();
    // A breathing glow ignores the prompt's tone: one with kind breathe and tone warning still
    // comes out in the ink colour. The null check must come first, as an idle notch may have no
    // prompt.
    if (!prompt || prompt->notch->glow.kind == MacNotchGlow::Kind::breathe) {
        return ink;
    }
    switch (prompt->notch->glow.tone) {
    case MacNotchGlow::Tone::success:
        return green;
    case MacNotchGlow::Tone::warning:
        return orange;
    case MacNotchGlow::Tone::accent:
        break;
    }
    return ink;
}

// Processing breathes with or without a prompt. In other phases the prompt's glow kind decides,
// even though glowTone() may take the colour from the phase.
bool MacDictationOverlayModel::glowBreathes() const {
    if (m_state.phase == Phase::Processing) {
        return true;
    }
    const MacPillPrompt *prompt = m_state.notchPrompt();
    return prompt && prompt->notch->glow.kind == MacNotchGlow::Kind::breathe;
}

bool MacDictationOverlayModel::notchVisible() const {
    return m_state.phase != Phase::Idle || m_hovering || m_state.notchPrompt() || m_state.hasNotchActivity;
}

// The stored shape is 12 wider than the content: 200 by 80 becomes 212 by 80. The comparison must
// therefore use the widened size, or an unchanged layout would signal each time.
void MacDictationOverlayModel::setNotchShape(QSizeF content, qreal housingHeight) {
    const QSizeF shape(content.width() + 12, content.height());
    if (shape == m_notchShape && housingHeight == m_housingHeight) {
        return;
    }
    m_notchShape = shape;
    m_housingHeight = housingHeight;
    Q_EMIT notchShapeChanged();
}

// Chosen by how far the shape reaches below the housing. With a housing height of 32, a shape 32
// high gets 10, heights above 32 up to 92 get 22, and anything taller gets 26.
qreal MacDictationOverlayModel::notchRadius() const {
    const qreal height = m_notchShape.height();
    if (height > m_housingHeight + 60) {
        return 26;
    }
    return height > m_housingHeight ? 22 : 10;
}

QString MacDictationOverlayModel::cardSymbol() const {
    if (m_state.phase == Phase::Failed) {
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    return m_state.resultPasted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.clipboard");
}

QColor MacDictationOverlayModel::cardColor() const {
    if (m_state.phase == Phase::Failed) {
        return QColor(255, 159, 10);
    }
    return m_state.resultPasted ? QColor(48, 209, 88) : QColor::fromRgbF(0.231f, 0.51f, 0.965f);
}

// An empty text marks a failure that cannot be retried, the same case in which cardPrimary() does
// nothing.
QString MacDictationOverlayModel::cardPrimaryText() const {
    if (m_state.phase == Phase::Failed) {
        return m_state.canRetry ? L10n::text(QStringLiteral("common.retry"), QStringLiteral("Retry")) : QString();
    }
    return L10n::text(QStringLiteral("common.copy"), QStringLiteral("Copy"));
}

// Says "Discard" when a failure leaves something to retry or a pending recording, and "Dismiss"
// otherwise. The wording is the sole difference, since cardSecondary() cancels in both cases.
QString MacDictationOverlayModel::cardSecondaryText() const {
    const QString discard = L10n::text(QStringLiteral("mac.dictation.notch.discard"), QStringLiteral("Discard"));
    const QString dismiss = L10n::text(QStringLiteral("mac.dictation.pill.dismiss"), QStringLiteral("Dismiss"));
    if (m_state.phase == Phase::Failed) {
        return m_state.canRetry || m_state.hasPendingRecording ? discard : dismiss;
    }
    return dismiss;
}

// Must branch the same way as cardPrimaryText(), so the button does what its label says. A failure
// returns early and never falls through to copy().
void MacDictationOverlayModel::cardPrimary() {
    if (m_state.phase == Phase::Failed) {
        if (m_state.canRetry) {
            retry();
        }
        return;
    }
    copy();
}

void MacDictationOverlayModel::cardSecondary() {
    cancel();
}

// Peeking swaps in the smaller view just when the prompt supplies one; otherwise its full view
// stays. A prompt hides a running activity, and with neither the result is an empty QVariant.
QVariant MacDictationOverlayModel::notchView() const {
    if (const MacPillPrompt *prompt = m_state.notchPrompt()) {
        return m_peeking && prompt->notch->peek ? prompt->notch->peek->view : prompt->notch->view;
    }
    return m_state.hasNotchActivity ? m_notchActivityView : QVariant();
}

QString MacDictationOverlayModel::accessibleName() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.accessibility"), QStringLiteral("Corvane dictation"));
}

QString MacDictationOverlayModel::dragHelp() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.dragHelp"), QStringLiteral("Drag to move dictation pill"));
}

QString MacDictationOverlayModel::copyHelp() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.copyTranscript"), QStringLiteral("Copy transcript"));
}

QString MacDictationOverlayModel::retryHelp() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.retry"), QStringLiteral("Retry transcription"));
}

QString MacDictationOverlayModel::discardHelp() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.discard"), QStringLiteral("Cancel and discard recording"));
}

QString MacDictationOverlayModel::holdToDictate() const {
    return MacDictationOverlayTexts::holdToDictate();
}

QString MacDictationOverlayModel::transcribing() const {
    return MacDictationOverlayTexts::transcribing();
}

// Before attach() the callback may be empty, and calling an empty std::function throws, so a press
// is then ignored. retry() and cancel() are guarded in the same way.
void MacDictationOverlayModel::copy() {
    if (onCopy) {
        onCopy();
    }
}

void MacDictationOverlayModel::retry() {
    if (onRetry) {
        onRetry();
    }
}

void MacDictationOverlayModel::cancel() {
    if (onCancel) {
        onCancel();
    }
}
