#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// The question asked before every meeting recording: meeting mode records the
// microphone and everything other apps play. The view shows it while `asking`
// and answers with answer(); ask() resumes with that answer. A second ask()
// while one is open answers the first with false.
class MeetingConsentQuestion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString continueTitle READ continueTitle CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)
public:
    using QObject::QObject;

    bool asking() const { return m_asking; }
    static QString title();
    static QString message();
    static QString continueTitle();
    static QString cancelTitle();

    // True only when the user chose to continue.
    QCoro::Task<bool> ask();
    Q_INVOKABLE void answer(bool proceed);

Q_SIGNALS:
    void askingChanged();
    void answered(bool proceed);

private:
    bool m_asking = false;
};
