/*
 * Tracks how far each running upload has come, by id, and which one began last. An upload goes
 * through begin(), any number of update() calls and finish(). Listeners get one changed() signal
 * for all ids and read the fractions back, where an empty value means no such upload.
 */
#include "home/MacUploadProgress.h"

#include "app/services/L10n.h"

#include <algorithm>
#include <cmath>

MacUploadProgress::MacUploadProgress(QObject *parent) : QObject(parent) {}

MacUploadProgress &MacUploadProgress::shared() {
    static MacUploadProgress instance;
    return instance;
}

void MacUploadProgress::begin(const QUuid &id) {
    m_fractions.insert(id, 0.0);
    m_latest = id;
    Q_EMIT changed();
}

void MacUploadProgress::update(const QUuid &id, double fraction) {
    const auto stored = m_fractions.find(id);
    // An update that arrives before begin() or after finish() is dropped, so it cannot bring an
    // entry back.
    if (stored == m_fractions.end()) {
        return;
    }
    // A negative fraction and NaN both fail the comparison and become 0.0; 1.3 becomes 1.0.
    const double clamped = std::min(fraction >= 0 ? fraction : 0.0, 1.0);
    // Signals only on a new whole percent: from 0.421, a step to 0.428 is ignored and not stored,
    // while 0.435 is stored and signalled.
    if (std::trunc(clamped * 100) == std::trunc(*stored * 100)) {
        return;
    }
    *stored = clamped;
    Q_EMIT changed();
}

void MacUploadProgress::finish(const QUuid &id) {
    const bool removed = m_fractions.remove(id);
    const bool wasLatest = m_latest == id;
    if (wasLatest) {
        // There is no fallback to another running upload; latestFraction() stays empty until the
        // next begin().
        m_latest.reset();
    }
    if (removed || wasLatest) {
        Q_EMIT changed();
    }
}

std::optional<double> MacUploadProgress::fraction(const QUuid &id) const {
    const auto found = m_fractions.constFind(id);
    return found == m_fractions.constEnd() ? std::nullopt : std::optional<double>(*found);
}

std::optional<double> MacUploadProgress::latestFraction() const {
    return m_latest ? fraction(*m_latest) : std::nullopt;
}

QVariant MacUploadProgress::latestFractionVariant() const {
    const auto value = latestFraction();
    // An invalid QVariant stands for no value, and label() turns it back into an empty optional.
    return value ? QVariant(*value) : QVariant();
}

QVariant MacUploadProgress::fractionFor(const QUuid &id) const {
    const auto value = fraction(id);
    return value ? QVariant(*value) : QVariant();
}

QString MacUploadProgress::label(const QVariant &fraction) {
    return label(fraction.isValid() ? std::optional<double>(fraction.toDouble()) : std::nullopt);
}

QString MacUploadProgress::label(std::optional<double> fraction) {
    if (!fraction) {
        return L10n::text(QStringLiteral("mac.home.row.uploading"), QStringLiteral("Uploading…"));
    }
    if (*fraction < 1) {
        // Truncated, not rounded, so 0.999 shows 99 and the finishing text waits for a full 1.
        return L10n::formatWithDefault(QStringLiteral("mac.home.row.uploadingPercent"),
                                       QStringLiteral("Uploading %d%%"), qint64(std::trunc(*fraction * 100)));
    }
    return L10n::text(QStringLiteral("mac.home.row.finishingUpload"), QStringLiteral("Finishing upload…"));
}
