#pragma once

#include "meetings/MeetingPromptHost.h"

#include <QList>

// The dictation session's prompt slot as a scripted double: what is in the
// slot, every card handed over, and the overlay state the countdowns read.
class PromptHostDouble : public MeetingPromptHost {
public:
    void showPrompt(const MeetingPrompt &prompt) override {
        slot = prompt;
        shown.append(prompt);
    }
    void dismissPrompt(const QUuid &id) override {
        dismissals.append(id);
        if (slot && slot->id == id) {
            slot.reset();
        }
    }
    std::optional<QUuid> promptID() const override {
        return slot ? std::optional<QUuid>(slot->id) : std::nullopt;
    }
    bool isDictationIdle() const override { return dictationIdle; }
    bool isPointerOverOverlay() const override { return pointerOver; }
    bool isNotchPeeking() const override { return peeking; }
    bool canUseNotch() const override { return notch; }

    std::optional<MeetingPrompt::Card> card() const {
        return slot ? std::optional<MeetingPrompt::Card>(slot->card) : std::nullopt;
    }

    std::optional<MeetingPrompt> slot;
    QList<MeetingPrompt> shown;
    QList<QUuid> dismissals;
    bool dictationIdle = true;
    bool pointerOver = false;
    bool peeking = false;
    bool notch = true;
};
