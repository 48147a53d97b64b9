#pragma once

#include "platform/core/AppError.h"

#include <QString>

// A local file that could not be read; the description names the file and
// the reason as the system gave it.
class FileReadError : public AppError {
public:
    FileReadError(QString path, QString reason);

    const QString &path() const { return m_path; }

private:
    QString m_path;
};
