#pragma once

#include <QHash>
#include <QObject>
#include <QUuid>
#include <QVariant>
#include <optional>

// How far the running audio uploads have come, by note id; the one shared
// instance is written by the audio upload and read by the views. Main thread
// only. Fractions stay within 0...1 and change at most once per whole percent.
class UploadProgressTracker : public QObject {
    Q_OBJECT
    // The fraction of the upload that began last; undefined when none is tracked.
    Q_PROPERTY(QVariant latestFraction READ latestFractionVariant NOTIFY changed)
public:
    explicit UploadProgressTracker(QObject *parent = nullptr);

    static UploadProgressTracker &shared();

    // Tracks `id` from 0 and makes it the latest.
    void begin(const QUuid &id);
    // Stores the clamped fraction when it reaches another whole percent; ignored for untracked ids.
    void update(const QUuid &id, double fraction);
    // Stops tracking `id`; the latest becomes none when it was `id`.
    void finish(const QUuid &id);

    std::optional<double> fraction(const QUuid &id) const;
    std::optional<QUuid> latest() const { return m_latest; }
    std::optional<double> latestFraction() const;
    const QHash<QUuid, double> &fractions() const { return m_fractions; }

    // The row text of a note's upload: undefined fraction, percent, or finishing.
    Q_INVOKABLE QVariant fractionFor(const QUuid &id) const;
    Q_INVOKABLE static QString label(const QVariant &fraction);
    static QString label(std::optional<double> fraction);

Q_SIGNALS:
    void changed();

private:
    QVariant latestFractionVariant() const;

    QHash<QUuid, double> m_fractions;
    std::optional<QUuid> m_latest;
};
