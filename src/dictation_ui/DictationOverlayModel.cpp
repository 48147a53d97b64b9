/*
 * Turns a dictation session's state into the texts, symbols, colours and sizes that the pill and
 * the notch show. Session signals lead to refresh(), which takes a snapshot and hands it to
 * setState(); that emits changed() when something visible differs, and the getters then work out
 * their values from the stored snapshot, the hover, peek and appearance flags. Microphone levels
 * travel apart, through setLevels() and levelsChanged(). Button presses go the other way, through
 * the onCopy, onRetry and onCancel callbacks that attach() points at the session.
 * DictationNotchController sets the hover and peek flags and the notch's shape.
 */
#include "DictationOverlayModel.h"

#include "dictation_ui/DictationOverlayTexts.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"

#include <algorithm>
#include <cmath>

using Phase = DictationOverlayState::Phase;

namespace {

// Arming counts as live, so the live line and the microphone label appear before recording itself
// begins.
bool isLivePhase(Phase phase) {
    return phase == Phase::Arming || phase == Phase::Recording;
}

// In seconds. Keep it a whole number: setState() signals recorded time only when the whole second
// changes, so 105 is crossed together with a signal, while 105.5 would not show until 106.
constexpr double kElapsedWarning = 105;

} // namespace

// A language switch leaves the state as it was, yet every text getter may now answer differently,
// so changed() is passed on directly without the comparison in setState().
DictationOverlayModel::DictationOverlayModel(QObject *parent) : QObject(parent) {
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &DictationOverlayModel::changed);
}

// Replaces the three action callbacks and ends with a refresh, so the model shows the session's
// present state without waiting for its next signal.
void DictationOverlayModel::attach(DictationSession *session, std::function<bool()> isOnline) {
    m_session = session;
    m_isOnline = std::move(isOnline);
    // The callbacks read m_session when they run rather than holding the pointer given here, so
    // they do nothing once it is null.
    onCopy = [this] {
        if (m_session) {
            m_session->copyResult();
        }
    };
    onRetry = [this] {
        // Asks the session again at the moment of the press, because m_state.canRetry is only as
        // fresh as the last snapshot.
        if (m_session && m_session->canRetry()) {
            m_session->retry();
        }
    };
    onCancel = [this] {
        if (m_session) {
            m_session->cancel();
        }
    };
    // The braced list compiles only while all these signals share one signature; a signal with
    // other parameters needs its own connect.
    for (auto signal : {&DictationSession::phaseChanged, &DictationSession::messageChanged,
                        &DictationSession::resultChanged, &DictationSession::shortcutReadyChanged,
                        &DictationSession::settingsChanged, &DictationSession::presentationChanged}) {
        connect(session, signal, this, &DictationOverlayModel::refresh);
    }
    connect(session, &DictationSession::recorderChanged, this, [this] {
        if (!m_session) {
            return;
        }
        // Levels go straight to the line; the rest only when it changed.
        setLevels(m_session->levels());
        // Carries the recorded time into the snapshot. It may run for each recorder update, but
        // setState() stays silent until a compared field or the whole second changes.
        refresh();
    });
    refresh();
}

void DictationOverlayModel::refresh() {
    if (!m_session) {
        return;
    }
    // Must be stored before setState(), which may emit changed() at once: notchView() would
    // otherwise hand listeners the previous activity view.
    m_notchActivityView = m_session->notchActivityView();
    // Without an isOnline callback the app counts as online.
    setState(DictationOverlayState::from(*m_session, m_isOnline ? m_isOnline() : true));
}

void DictationOverlayModel::setState(const DictationOverlayState &state) {
    // Lists what counts as a visible change. Recorded time is compared in whole seconds: 12.2 to
    // 12.9 is the same, 12.9 to 13.0 is not. A prompt is compared by its id alone. A field newly
    // added to the state has to be added here too, or a change in it alone sends no signal.
    const bool same =
        m_state.phase == state.phase && m_state.message == state.message &&
        m_state.resultPasted == state.resultPasted && m_state.stoppedAtLimit == state.stoppedAtLimit &&
        m_state.canRetry == state.canRetry && m_state.hasPendingRecording == state.hasPendingRecording &&
        m_state.online == state.online && m_state.shortcutReady == state.shortcutReady &&
        m_state.shortcutKey == state.shortcutKey && m_state.targetAppName == state.targetAppName &&
        m_state.targetIcon == state.targetIcon && m_state.hasTargetIcon == state.hasTargetIcon &&
        m_state.hasNotchActivity == state.hasNotchActivity &&
        int(m_state.recordedSeconds) == int(state.recordedSeconds) &&
        (m_state.prompt ? std::optional<QUuid>(m_state.prompt->id) : std::nullopt) ==
            (state.prompt ? std::optional<QUuid>(state.prompt->id) : std::nullopt);
    // Stored even when nothing visible changed, so getters read the exact recorded seconds; it
    // also has to precede the signal, since listeners read the new state.
    m_state = state;
    if (!same) {
        Q_EMIT changed();
    }
}

// Has its own signal so that a stream of level updates does not make everything bound to changed()
// evaluate again.
void DictationOverlayModel::setLevels(const QList<float> &levels) {
    if (m_levels == levels) {
        return;
    }
    m_levels = levels;
    Q_EMIT levelsChanged();
}

// DictationNotchController::hide() passes false on every call, so an unchanged value must not
// signal.
void DictationOverlayModel::setHovering(bool hovering) {
    if (m_hovering != hovering) {
        m_hovering = hovering;
        Q_EMIT changed();
    }
}

// While the notch is visible, changed() runs DictationNotchController::layout() again, even from
// inside the layout() call that sets this flag. That is why layout() records the prompt's id
// before calling here.
void DictationOverlayModel::setPeeking(bool peeking) {
    if (m_peeking != peeking) {
        m_peeking = peeking;
        Q_EMIT changed();
    }
}

void DictationOverlayModel::setDark(bool dark) {
    if (m_dark != dark) {
        m_dark = dark;
        Q_EMIT changed();
    }
}

void DictationOverlayModel::setReduceMotion(bool reduce) {
    if (m_reduceMotion != reduce) {
        m_reduceMotion = reduce;
        Q_EMIT changed();
    }
}

// The dark value is repeated as a literal in notchInkColor(), glowTone() and cardColor(); change
// them together.
QColor DictationOverlayModel::accent() const {
    return m_dark ? QColor::fromRgbF(0.231f, 0.51f, 0.965f) : QColor::fromRgbF(0.118f, 0.227f, 0.541f);
}

QColor DictationOverlayModel::warning() const {
    return m_dark ? QColor(255, 159, 10) : QColor(230, 120, 0);
}

QColor DictationOverlayModel::success() const {
    return m_dark ? QColor(48, 209, 88) : QColor(36, 160, 70);
}

// The first match wins: a message hides everything else, and a prompt gets its turn only in the
// idle phase. Compare notchContent(), where the prompt comes first.
DictationOverlayModel::PillContent DictationOverlayModel::pillContent() const {
    if (m_state.showsMessage()) {
        return PillContent::Message;
    }
    if (m_state.phase != Phase::Idle) {
        return PillContent::Level;
    }
    return m_state.pillPrompt() ? PillContent::Prompt : PillContent::Idle;
}

// Never true together with showsElapsed(): this needs the idle phase, the other a live one.
bool DictationOverlayModel::showsHint() const {
    return pillContent() == PillContent::Idle && m_hovering;
}

bool DictationOverlayModel::live() const {
    return isLivePhase(m_state.phase);
}

bool DictationOverlayModel::showsElapsed() const {
    return live() && m_hovering;
}

QString DictationOverlayModel::elapsedText() const {
    return DictationSession::dictationElapsedText(m_state.recordedSeconds);
}

bool DictationOverlayModel::elapsedWarning() const {
    return m_state.recordedSeconds >= kElapsedWarning;
}

// Failed has no mode of its own and shares the idle line.
InkLine::Mode DictationOverlayModel::inkMode() const {
    if (live()) {
        return InkLine::Mode::Live;
    }
    switch (m_state.phase) {
    case Phase::Result:
        return InkLine::Mode::Done;
    case Phase::Processing:
        return InkLine::Mode::Busy;
    default:
        break;
    }
    return InkLine::Mode::Idle;
}

// Only the idle pill gets the small line; a prompt, a message or processing takes the 56 wide one.
QSizeF DictationOverlayModel::pillInkSize() const {
    if (pillContent() == PillContent::Idle) {
        return {16, 8};
    }
    return live() ? QSizeF(64, 16) : QSizeF(56, 16);
}

qreal DictationOverlayModel::pillRadius() const {
    return pillContent() == PillContent::Prompt ? 18 : 13;
}

qreal DictationOverlayModel::pillPadding() const {
    return pillContent() == PillContent::Prompt ? 8 : 3;
}

qreal DictationOverlayModel::levelTrailing() const {
    return showsElapsed() ? 4 : 12;
}

QString DictationOverlayModel::statusText() const {
    return DictationOverlayTexts::statusText(m_state);
}

QString DictationOverlayModel::idleHint() const {
    return DictationOverlayTexts::idleHint(m_state);
}

QString DictationOverlayModel::messageSymbol() const {
    if (m_state.phase == Phase::Failed) {
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    return m_state.resultPasted ? QStringLiteral("checkmark") : QStringLiteral("doc.on.clipboard");
}

QColor DictationOverlayModel::messageColor() const {
    return m_state.phase == Phase::Failed ? warning() : accent();
}

bool DictationOverlayModel::showsCopy() const {
    return m_state.phase == Phase::Result;
}

// Taken from the snapshot; the onRetry callback set by attach() checks again before it retries.
bool DictationOverlayModel::showsRetry() const {
    return m_state.canRetry;
}

// With a recording still pending, closing would lose it, so the help text says so.
QString DictationOverlayModel::closeHelp() const {
    return m_state.hasPendingRecording ? discardHelp()
                                       : L10n::text(QStringLiteral("mac.dictation.pill.dismiss"), QStringLiteral("Dismiss"));
}

QString DictationOverlayModel::lineLabel() const {
    if (live()) {
        return L10n::text(QStringLiteral("mac.dictation.pill.micLevel"), QStringLiteral("Microphone level"));
    }
    return statusText();
}

QVariant DictationOverlayModel::promptView() const {
    if (const PillPrompt *prompt = m_state.pillPrompt()) {
        return prompt->view;
    }
    return {};
}

// The first match wins, with a prompt ahead even of a message. Hovering matters only at the very
// end, when neither a phase nor an activity has anything to show.
DictationOverlayModel::NotchContent DictationOverlayModel::notchContent() const {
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

QString DictationOverlayModel::headline() const {
    return DictationOverlayTexts::notchHeadline(m_state);
}

// Empty while dictation is not ready, so no key is offered that would not work.
QString DictationOverlayModel::keycap() const {
    return DictationOverlayTexts::readyToDictate(m_state)
               ? DictationOverlayTexts::keycapLabel(m_state.shortcutKey)
               : QString();
}

QSizeF DictationOverlayModel::notchInkSize() const {
    if (live()) {
        return {150, 20};
    }
    return m_state.phase == Phase::Result ? QSizeF(20, 20) : QSizeF(80, 20);
}

QColor DictationOverlayModel::notchInkColor() const {
    // The notch is black in both appearances: its line uses the light-on-dark accent.
    if (m_state.phase == Phase::Result) {
        return QColor(48, 209, 88);
    }
    return QColor::fromRgbF(0.231f, 0.51f, 0.965f);
}

bool DictationOverlayModel::glowing() const {
    return glowStyle() != GlowStyle::None;
}

// The phase decides first and a prompt's own glow counts only when idle. A notch that is visible
// merely through hover or an activity gets no glow.
DictationOverlayModel::GlowStyle DictationOverlayModel::glowStyle() const {
    if (!notchVisible()) {
        return GlowStyle::None;
    }
    switch (m_state.phase) {
    case Phase::Arming:
    case Phase::Recording:
        return GlowStyle::Level;
    case Phase::Failed:
    case Phase::Result:
        return GlowStyle::Flash;
    case Phase::Processing:
        return GlowStyle::Breathe;
    case Phase::Idle:
        break;
    }
    const PillPrompt *prompt = m_state.notchPrompt();
    if (!prompt) {
        return GlowStyle::None;
    }
    return prompt->notch->glow.kind == NotchGlow::Kind::breathe ? GlowStyle::Breathe : GlowStyle::Flash;
}

// Maps the newest level linearly from 0.06–0.61 to 0–1: 0.06 or less gives 0, 0.335 gives 0.5,
// 0.61 or more gives 1. Reduced motion returns a fixed 0.5, so the halo keeps one size whatever
// the levels do.
qreal DictationOverlayModel::glowStrength(const QList<float> &levels, bool reduceMotion) {
    if (reduceMotion) {
        return 0.5;
    }
    const qreal newest = levels.isEmpty() ? 0 : qreal(levels.last());
    // std::clamp would pass a NaN through, and from there it would reach the spread, blur and
    // opacity.
    if (!std::isfinite(newest)) {
        return 0;
    }
    return std::clamp((newest - 0.06) / 0.55, 0.0, 1.0);
}

// Ranges from 2.5 to 4.5; with reduced motion it stays at 3.5.
qreal DictationOverlayModel::glowSpread() const {
    return 2.5 + 2 * glowStrength(m_levels, m_reduceMotion);
}

qreal DictationOverlayModel::glowBlur() const {
    return 10 + 5 * glowStrength(m_levels, m_reduceMotion);
}

qreal DictationOverlayModel::glowOpacity() const {
    return 0.85 + 0.15 * glowStrength(m_levels, m_reduceMotion);
}

// Identifies one occasion to flash: the key changes with the phase and, while idle, with the
// prompt's id, as in "idle-none" or "result-none". A prompt that arrives in another phase leaves
// the key alone.
QString DictationOverlayModel::flashKey() const {
    // Indexed by the phase's numeric value, so the order must follow the enum; value() gives an
    // empty string for an index past the end.
    static const QStringList phases = {QStringLiteral("idle"),      QStringLiteral("arming"),
                                       QStringLiteral("recording"), QStringLiteral("processing"),
                                       QStringLiteral("result"),    QStringLiteral("failed")};
    const PillPrompt *prompt = m_state.phase == Phase::Idle && m_state.prompt ? &*m_state.prompt : nullptr;
    return phases.value(int(m_state.phase)) + QLatin1Char('-') +
           (prompt ? prompt->id.toString(QUuid::WithoutBraces) : QStringLiteral("none"));
}

QColor DictationOverlayModel::glowColor() const {
    // A halo, not a border: the colour at a fraction of its strength.
    QColor color = glowTone();
    color.setAlphaF(0.55f);
    return color;
}

QColor DictationOverlayModel::glowTone() const {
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
    const PillPrompt *prompt = m_state.notchPrompt();
    // A breathing prompt ignores its tone; only the other kinds choose green or orange.
    if (!prompt || prompt->notch->glow.kind == NotchGlow::Kind::breathe) {
        return ink;
    }
    switch (prompt->notch->glow.tone) {
    case NotchGlow::Tone::success:
        return green;
    case NotchGlow::Tone::warning:
        return orange;
    case NotchGlow::Tone::accent:
        break;
    }
    return ink;
}

bool DictationOverlayModel::glowBreathes() const {
    if (m_state.phase == Phase::Processing) {
        return true;
    }
    const PillPrompt *prompt = m_state.notchPrompt();
    return prompt && prompt->notch->glow.kind == NotchGlow::Kind::breathe;
}

// While this is false, DictationNotchController::fitShape() paints nothing and lets clicks
// through. Hovering alone makes it true, which is how an empty notch opens to its hint.
bool DictationOverlayModel::notchVisible() const {
    return m_state.phase != Phase::Idle || m_hovering || m_state.notchPrompt() || m_state.hasNotchActivity;
}

// Called from DictationNotchController::layout(), which itself runs on changed(); the separate
// signal keeps a new shape from starting another layout.
void DictationOverlayModel::setNotchShape(QSizeF content, qreal housingHeight) {
    // The same 12 that DictationNotchController::shapeFrame() adds to the width, so the two must
    // change together. That one also rounds the content up to whole pixels.
    const QSizeF shape(content.width() + 12, content.height());
    if (shape == m_notchShape && housingHeight == m_housingHeight) {
        return;
    }
    m_notchShape = shape;
    m_housingHeight = housingHeight;
    Q_EMIT notchShapeChanged();
}

// With a housing 32 high, a shape up to 32 gets 10, one up to 92 gets 22 and a taller one 26.
// fitShape() reads this for its outline, so setNotchShape() has to run before it.
qreal DictationOverlayModel::notchRadius() const {
    const qreal height = m_notchShape.height();
    if (height > m_housingHeight + 60) {
        return 26;
    }
    return height > m_housingHeight ? 22 : 10;
}

QString DictationOverlayModel::cardSymbol() const {
    if (m_state.phase == Phase::Failed) {
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    return m_state.resultPasted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.clipboard");
}

// Fixed to the dark values of warning(), success() and accent(), whatever m_dark says, because the
// card sits on the black notch.
QColor DictationOverlayModel::cardColor() const {
    if (m_state.phase == Phase::Failed) {
        return QColor(255, 159, 10);
    }
    return m_state.resultPasted ? QColor(48, 209, 88) : QColor::fromRgbF(0.231f, 0.51f, 0.965f);
}

// Empty after a failure that cannot be retried, matching cardPrimary(), which then does nothing.
QString DictationOverlayModel::cardPrimaryText() const {
    if (m_state.phase == Phase::Failed) {
        return m_state.canRetry ? L10n::text(QStringLiteral("common.retry"), QStringLiteral("Retry")) : QString();
    }
    return L10n::text(QStringLiteral("common.copy"), QStringLiteral("Copy"));
}

// Only the wording varies: cardSecondary() calls cancel() under either label.
QString DictationOverlayModel::cardSecondaryText() const {
    const QString discard = L10n::text(QStringLiteral("mac.dictation.notch.discard"), QStringLiteral("Discard"));
    const QString dismiss = L10n::text(QStringLiteral("mac.dictation.pill.dismiss"), QStringLiteral("Dismiss"));
    if (m_state.phase == Phase::Failed) {
        return m_state.canRetry || m_state.hasPendingRecording ? discard : dismiss;
    }
    return dismiss;
}

void DictationOverlayModel::cardPrimary() {
    if (m_state.phase == Phase::Failed) {
        if (m_state.canRetry) {
            retry();
        }
        // A failed dictation must not fall through to copy().
        return;
    }
    copy();
}

void DictationOverlayModel::cardSecondary() {
    cancel();
}

// A prompt goes before an activity. Its compact view is used only while peeking and only if it has
// one; otherwise the full view is returned, and an empty QVariant when there is neither prompt nor
// activity.
QVariant DictationOverlayModel::notchView() const {
    if (const PillPrompt *prompt = m_state.notchPrompt()) {
        return m_peeking && prompt->notch->peek ? prompt->notch->peek->view : prompt->notch->view;
    }
    return m_state.hasNotchActivity ? m_notchActivityView : QVariant();
}

QString DictationOverlayModel::accessibleName() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.accessibility"), QStringLiteral("Corvane dictation"));
}

QString DictationOverlayModel::dragHelp() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.dragHelp"), QStringLiteral("Drag to move dictation pill"));
}

QString DictationOverlayModel::copyHelp() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.copyTranscript"), QStringLiteral("Copy transcript"));
}

QString DictationOverlayModel::retryHelp() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.retry"), QStringLiteral("Retry transcription"));
}

QString DictationOverlayModel::discardHelp() const {
    return L10n::text(QStringLiteral("mac.dictation.pill.discard"), QStringLiteral("Cancel and discard recording"));
}

QString DictationOverlayModel::holdToDictate() const {
    return DictationOverlayTexts::holdToDictate();
}

QString DictationOverlayModel::transcribing() const {
    return DictationOverlayTexts::transcribing();
}

// Does nothing while no callback is set, so the views may call it before attach(); retry() and
// cancel() follow the same rule.
void DictationOverlayModel::copy() {
    if (onCopy) {
        onCopy();
    }
}

void DictationOverlayModel::retry() {
    if (onRetry) {
        onRetry();
    }
}

void DictationOverlayModel::cancel() {
    if (onCancel) {
        onCancel();
    }
}
