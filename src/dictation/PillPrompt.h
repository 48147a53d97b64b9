#pragma once

#include "dictation/NotchPrompt.h"

#include <QSizeF>
#include <QUuid>
#include <QVariant>
#include <optional>

// A card another feature (the meeting prompts) asks the dictation overlays to
// show; the session holds at most one.
struct PillPrompt {
    QUuid id = QUuid::createUuid();
    QSizeF size;
    QVariant view;
    // The notch variant; none when the prompt has no notch form.
    std::optional<NotchPrompt> notch;
    // Meant for the notch only: brings up no overlay where no notch can show it.
    bool notchOnly = false;
};
