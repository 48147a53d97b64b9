#pragma once

#include "app/model/VersionCheckServiceProtocol.h"

#include <QList>

// Versions as "."-separated 64-bit integers compared position by position,
// missing positions counting as 0. Pieces that are not plain decimal integers
// (empty ones included) are dropped: "1.2.beta" reads [1, 2], "1..3" [1, 3].
class VersionCheckService : public VersionCheckServiceProtocol {
public:
    bool isVersionOlder(const QString &current, const QString &required) const override;

    static QList<qint64> numbers(const QString &version);
};
