/*
 * Hands the text to AppError and keeps only the code here.
 */
#include "AudioError.h"

AudioError::AudioError(Code code, QString description) : AppError(std::move(description)), m_code(code) {}
