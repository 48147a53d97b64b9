#pragma once

#include "dictation/PillPrompt.h"
#include "meetings/MeetingCard.h"
#include "meetings/MeetingPrompt.h"

#include <QObject>
#include <QPointer>

// The cards of one meeting prompt as the dictation overlays take them: the
// pill form (none for notch-only cards), the notch form and, for a detected
// meeting, the peek, each the view of its form and sized as it measures
// itself. Owns the cards. Main thread only.
class MeetingCards : public QObject {
    Q_OBJECT
public:
    explicit MeetingCards(const MeetingPrompt &prompt, QObject *parent = nullptr);
    ~MeetingCards() override;

    static NotchGlow notchGlow(MeetingPrompt::Glow glow);

    const QUuid &id() const { return m_id; }
    MeetingCard *pill() const { return m_pill; }
    MeetingCard *notch() const { return m_notch; }
    MeetingCard *peek() const { return m_peek; }
    // The prompt for the dictation session's slot.
    PillPrompt pillPrompt() const;
    // Every form takes its calmer animations (the desktop asks for reduced motion).
    void setReduceMotion(bool reduce);

private:
    QUuid m_id;
    MeetingPrompt::Glow m_glow;
    bool m_notchOnly;
    QPointer<MeetingCard> m_pill;
    QPointer<MeetingCard> m_notch;
    QPointer<MeetingCard> m_peek;
};
