/*
 * Builds the error message from key and problem, keeping both separately.
 */
#include "JsonError.h"

// The base is initialised first, so the message is built before the members move the texts away.
JsonError::JsonError(QString key, QString problem)
    : AppError(key.isEmpty() ? problem : QStringLiteral("%1: %2").arg(key, problem)), m_key(std::move(key)),
      m_problem(std::move(problem)) {}
