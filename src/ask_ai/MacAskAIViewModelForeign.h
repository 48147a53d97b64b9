#pragma once

#include "ask_ai/MacAskAIViewModel.h"

#include <QtQml/qqml.h>

// Makes the chat model's type known to QML (the Ask AI screen reads it as `chat`).
struct MacAskAIViewModelForeign {
    Q_GADGET
    QML_FOREIGN(MacAskAIViewModel)
    QML_ANONYMOUS
};
