#pragma once

#include <QStringList>
#include <ostream>

// Failure messages show lists of texts one a line, not their bytes.
inline void PrintTo(const QStringList &texts, std::ostream *out) {
    if (texts.isEmpty()) {
        *out << "(none)";
        return;
    }
    for (const QString &text : texts) {
        *out << "\n    " << text.toStdString();
    }
}
