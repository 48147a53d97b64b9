#pragma once

#include "platform/core/AppError.h"

// A JSON document or record that does not have the expected shape. Decoding
// stops at the first such field; `key` names it ("" for the document itself).
class JsonError : public AppError {
public:
    JsonError(QString key, QString problem);

    const QString &key() const { return m_key; }
    const QString &problem() const { return m_problem; }

private:
    QString m_key;
    QString m_problem;
};
