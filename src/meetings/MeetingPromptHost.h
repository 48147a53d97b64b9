#pragma once

#include "meetings/MeetingPrompt.h"

#include <QUuid>
#include <optional>

// Where meeting prompts appear: the dictation session's prompt slot, shown by
// its notch or pill overlay. Main thread only.
class MeetingPromptHost {
public:
    virtual ~MeetingPromptHost() = default;

    // Puts `prompt` in the slot (replacing what was there) and updates the overlays.
    virtual void showPrompt(const MeetingPrompt &prompt) = 0;
    // Clears the slot and updates the overlays, only while it holds the prompt `id`.
    virtual void dismissPrompt(const QUuid &id) = 0;
    // The id of the prompt in the slot, whatever the overlays show.
    virtual std::optional<QUuid> promptID() const = 0;
    // Dictation is idle as the overlays show it (a hold not yet confirmed counts as idle).
    virtual bool isDictationIdle() const = 0;
    // The pointer rests on the pill panel or inside the notch overlay (while it is not hiding).
    virtual bool isPointerOverOverlay() const = 0;
    // The notch shows a prompt's collapsed peek card.
    virtual bool isNotchPeeking() const = 0;
    // Notch-only cards can be seen (the user's overlay is the notch).
    virtual bool canUseNotch() const = 0;
};
