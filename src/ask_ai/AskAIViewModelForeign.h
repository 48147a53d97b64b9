#pragma once

#include "ask_ai/AskAIViewModel.h"

#include <QtQml/qqml.h>

// Makes the chat model's type known to QML (the Ask AI screen reads it as `chat`).
struct AskAIViewModelForeign {
    Q_GADGET
    QML_FOREIGN(AskAIViewModel)
    QML_ANONYMOUS
};
