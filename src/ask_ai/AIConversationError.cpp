/*
 * Gives the base class the text first, then moves it into the member.
 */
#include "ask_ai/AIConversationError.h"

AIConversationError::AIConversationError(QString message)
    : AppError(message), m_message(std::move(message)) {}
