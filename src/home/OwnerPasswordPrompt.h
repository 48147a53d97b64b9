#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The state of the password sheet that asks the device owner for their login
// password. The unlocker opens it and awaits answers; the sheet binds to it
// and calls submit() or cancel(). One shared instance serves the app.
class OwnerPasswordPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString unlockTitle READ unlockTitle CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)
public:
    explicit OwnerPasswordPrompt(QObject *parent = nullptr);

    static OwnerPasswordPrompt &shared();
    static OwnerPasswordPrompt *create(QQmlEngine *, QJSEngine *);

    bool isActive() const { return m_active; }
    bool isBusy() const { return m_busy; }
    QString reason() const { return m_reason; }
    QString errorText() const { return m_errorText; }
    QString title() const;
    QString passwordLabel() const;
    QString unlockTitle() const;
    QString cancelTitle() const;

    // Shows the sheet with `reason`. False when a request is already open.
    bool open(const QString &reason);
    void setBusy(bool busy);
    void showError(const QString &text);
    void close();

    // Sends the typed password to the waiting unlocker and clears the last
    // error (ignored while checking or closed).
    Q_INVOKABLE void submit(const QString &password);
    // Closes the sheet; the waiting unlocker answers false.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void activeChanged();
    void busyChanged();
    void reasonChanged();
    void errorTextChanged();
    // A password was submitted, or (nullopt) the sheet was cancelled.
    void answered(const std::optional<QString> &password);

private:
    void setActive(bool active);
    void setReason(const QString &reason);

    bool m_active = false;
    bool m_busy = false;
    QString m_reason;
    QString m_errorText;
};
