/*
 * Keeps one fraction per running upload in a hash, remembers which id began last, and announces
 * changes to either through one signal. An id has to pass through begin before update has an
 * effect, and finish takes it out again, after which readers get an empty value. The label
 * overloads turn a fraction, or its absence, into row text.
 */
#include "home/UploadProgressTracker.h"

#include "services/L10n.h"

#include <algorithm>
#include <cmath>

UploadProgressTracker::UploadProgressTracker(QObject *parent) : QObject(parent) {}

UploadProgressTracker &UploadProgressTracker::shared() {
    static UploadProgressTracker instance;
    return instance;
}

void UploadProgressTracker::begin(const QUuid &id) {
    m_fractions.insert(id, 0.0);
    m_latest = id;
    Q_EMIT changed();
}

void UploadProgressTracker::update(const QUuid &id, double fraction) {
    const auto stored = m_fractions.find(id);
    if (stored == m_fractions.end()) {
        return;
    }
    // NaN fails the comparison and so becomes 0, like a negative fraction.
    const double clamped = std::min(fraction >= 0 ? fraction : 0.0, 1.0);
    // With 0.421 stored, 0.428 is dropped because both truncate to 42, while 0.431 is stored and
    // announced.
    if (std::trunc(clamped * 100) == std::trunc(*stored * 100)) {
        return;
    }
    *stored = clamped;
    Q_EMIT changed();
}

void UploadProgressTracker::finish(const QUuid &id) {
    const bool removed = m_fractions.remove(id);
    const bool wasLatest = m_latest == id;
    if (wasLatest) {
        // No older upload moves up: the latest stays empty until the next begin, even if others
        // are still tracked.
        m_latest.reset();
    }
    if (removed || wasLatest) {
        Q_EMIT changed();
    }
}

std::optional<double> UploadProgressTracker::fraction(const QUuid &id) const {
    const auto found = m_fractions.constFind(id);
    return found == m_fractions.constEnd() ? std::nullopt : std::optional<double>(*found);
}

std::optional<double> UploadProgressTracker::latestFraction() const {
    return m_latest ? fraction(*m_latest) : std::nullopt;
}

QVariant UploadProgressTracker::latestFractionVariant() const {
    const auto value = latestFraction();
    return value ? QVariant(*value) : QVariant();
}

QVariant UploadProgressTracker::fractionFor(const QUuid &id) const {
    const auto value = fraction(id);
    return value ? QVariant(*value) : QVariant();
}

QString UploadProgressTracker::label(const QVariant &fraction) {
    return label(fraction.isValid() ? std::optional<double>(fraction.toDouble()) : std::nullopt);
}

QString UploadProgressTracker::label(std::optional<double> fraction) {
    if (!fraction) {
        return L10n::text(QStringLiteral("mac.home.row.uploading"), QStringLiteral("Uploading…"));
    }
    // 0.999 still reads 99 percent, since the value is truncated; a full 1 gets the finishing text
    // instead.
    if (*fraction < 1) {
        return L10n::formatWithDefault(QStringLiteral("mac.home.row.uploadingPercent"),
                                       QStringLiteral("Uploading %d%%"), qint64(std::trunc(*fraction * 100)));
    }
    return L10n::text(QStringLiteral("mac.home.row.finishingUpload"), QStringLiteral("Finishing upload…"));
}
