/*
 * Passes the message to the AppError base, then moves it into m_message; the base is initialised
 * first, so it still sees the text.
 */
#include "ask_ai/MacAIConversationError.h"

MacAIConversationError::MacAIConversationError(QString message)
    : AppError(message), m_message(std::move(message)) {}
