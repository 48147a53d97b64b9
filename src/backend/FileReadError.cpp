/*
 * Puts path and reason into one description and keeps the path.
 */
#include "FileReadError.h"

// The base is initialised first, so `path` is moved only after the description has used it.
FileReadError::FileReadError(QString path, QString reason)
    : AppError(QStringLiteral("%1: %2").arg(path, reason)), m_path(std::move(path)) {}
