#pragma once

#include "dictation/MacPillPrompt.h"
#include "meetings/MacMeetingCard.h"
#include "meetings/MacMeetingPrompt.h"

#include <QObject>
#include <QPointer>

// The cards of one meeting prompt as the dictation overlays take them: the
// pill form (none for notch-only cards), the notch form and, for a detected
// meeting, the peek, each the view of its form and sized as it measures
// itself. Owns the cards. Main thread only.
class MacMeetingCards : public QObject {
    Q_OBJECT
public:
    explicit MacMeetingCards(const MacMeetingPrompt &prompt, QObject *parent = nullptr);
    ~MacMeetingCards() override;

    static MacNotchGlow notchGlow(MacMeetingPrompt::Glow glow);

    const QUuid &id() const { return m_id; }
    MacMeetingCard *pill() const { return m_pill; }
    MacMeetingCard *notch() const { return m_notch; }
    MacMeetingCard *peek() const { return m_peek; }
    // The prompt for the dictation session's slot.
    MacPillPrompt pillPrompt() const;

private:
    QUuid m_id;
    MacMeetingPrompt::Glow m_glow;
    bool m_notchOnly;
    QPointer<MacMeetingCard> m_pill;
    QPointer<MacMeetingCard> m_notch;
    QPointer<MacMeetingCard> m_peek;
};
