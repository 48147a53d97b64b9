#include "MacMeetingPromptSlot.h"

#include "dictation/MacDictationSession.h"

#include <QVariantMap>

namespace {

// Nominal card sizes until the overlays measure the hosted cards.
constexpr QSizeF pillCardSize(340, 120);
constexpr QSizeF notchCardSize(380, 110);
constexpr QSizeF notchFlashSize(300, 44);
constexpr QSizeF peekSize(220, 36);

MacNotchGlow notchGlow(MacMeetingPrompt::Glow glow) {
    switch (glow) {
    case MacMeetingPrompt::Glow::breathe:
        break;
    case MacMeetingPrompt::Glow::flashAccent:
        return MacNotchGlow::flash(MacNotchGlow::Tone::accent);
    case MacMeetingPrompt::Glow::flashSuccess:
        return MacNotchGlow::flash(MacNotchGlow::Tone::success);
    case MacMeetingPrompt::Glow::flashWarning:
        return MacNotchGlow::flash(MacNotchGlow::Tone::warning);
    }
    return MacNotchGlow::breathe();
}

QVariantMap cardView(const MacMeetingPrompt &prompt) {
    QVariantMap view{{QStringLiteral("card"), MacMeetingPromptSlot::cardName(prompt.card)}};
    if (prompt.meeting) {
        view.insert(QStringLiteral("meeting"), prompt.meeting->name);
    }
    if (prompt.countdown) {
        view.insert(QStringLiteral("countdown"), QVariant::fromValue<QObject *>(prompt.countdown.data()));
    }
    if (prompt.recording) {
        view.insert(QStringLiteral("recording"), QVariant::fromValue<QObject *>(prompt.recording.data()));
    }
    return view;
}

} // namespace

MacMeetingPromptSlot::MacMeetingPromptSlot(MacDictationSession &session) : m_session(session) {}

QString MacMeetingPromptSlot::cardName(MacMeetingPrompt::Card card) {
    switch (card) {
    case MacMeetingPrompt::Card::detected:
        break;
    case MacMeetingPrompt::Card::ended:
        return QStringLiteral("ended");
    case MacMeetingPrompt::Card::saved:
        return QStringLiteral("saved");
    case MacMeetingPrompt::Card::recordingStarted:
        return QStringLiteral("recordingStarted");
    }
    return QStringLiteral("detected");
}

void MacMeetingPromptSlot::showPrompt(const MacMeetingPrompt &prompt) {
    const QVariantMap view = cardView(prompt);
    MacNotchPrompt notch;
    notch.size = prompt.notchOnly ? notchFlashSize : notchCardSize;
    notch.view = view;
    notch.glow = notchGlow(prompt.glow);
    if (prompt.hasPeek) {
        notch.peek = MacNotchPrompt::Peek{peekSize, view};
    }
    MacPillPrompt pill;
    pill.id = prompt.id;
    pill.size = pillCardSize;
    pill.view = view;
    pill.notch = notch;
    pill.notchOnly = prompt.notchOnly;
    m_session.setPillPrompt(std::move(pill));
    m_session.updatePresentation();
}

void MacMeetingPromptSlot::dismissPrompt(const QUuid &id) {
    m_session.dismissPrompt(id);
}

std::optional<QUuid> MacMeetingPromptSlot::promptID() const {
    const std::optional<MacPillPrompt> &prompt = m_session.pillPrompt();
    return prompt ? std::optional<QUuid>(prompt->id) : std::nullopt;
}

bool MacMeetingPromptSlot::isDictationIdle() const {
    return m_session.visiblePhase() == MacDictationSession::Phase::Idle;
}

bool MacMeetingPromptSlot::isPointerOverOverlay() const {
    return false;
}

bool MacMeetingPromptSlot::isNotchPeeking() const {
    return false;
}

bool MacMeetingPromptSlot::canUseNotch() const {
    return m_session.canUseNotch();
}
