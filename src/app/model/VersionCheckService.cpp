/*
 * Decides whether one dotted version precedes another by turning both into lists of numbers and
 * letting the first differing position settle it.
 */
#include "app/model/VersionCheckService.h"

#include "account/AccountStorage.h"

#include <algorithm>

bool VersionCheckService::isVersionOlder(const QString &current, const QString &required) const {
    const QList<qint64> a = numbers(current);
    const QList<qint64> b = numbers(required);
    const qsizetype length = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        // A list that has run out reads as 0, so "1.2" is not older than "1.2.0" but is older than
        // "1.2.1".
        const qint64 left = i < a.size() ? a.at(i) : 0;
        const qint64 right = i < b.size() ? b.at(i) : 0;
        if (left != right) {
            return left < right;
        }
    }
    return false;
}

QList<qint64> VersionCheckService::numbers(const QString &version) {
    QList<qint64> result;
    for (const QString &piece : version.split(QLatin1Char('.'))) {
        // The same plain decimal rule as account folder names.
        if (const std::optional<qint64> number = AccountStorage::parseAccountID(piece)) {
            result.append(*number);
        }
    }
    return result;
}
