#pragma once

#include <QObject>

// The fraction of a meeting prompt's countdown still left, from 1 down to 0;
// the prompt cards draw it. Main thread only.
class MeetingCountdown : public QObject {
    Q_OBJECT
    Q_PROPERTY(double remaining READ remaining NOTIFY remainingChanged)
public:
    using QObject::QObject;

    double remaining() const { return m_remaining; }
    void setRemaining(double remaining);

Q_SIGNALS:
    void remainingChanged();

private:
    double m_remaining = 1.0;
};
