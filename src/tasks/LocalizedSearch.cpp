#include "tasks/LocalizedSearch.h"

namespace LocalizedSearch {

QString fold(const QString &text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            out.append(c);
        }
    }
    // Case folding of "ß" gives "ss" only through the full folding of toUpper.
    return out.toUpper().toLower();
}

bool contains(const QString &text, const QString &needle) {
    return fold(text).contains(fold(needle));
}

} // namespace LocalizedSearch
