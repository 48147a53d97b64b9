#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// The app-wide named notices. Posting from any thread delivers on the main thread;
// observers are plain connections that end with their context object.
class AppNotices : public QObject {
    Q_OBJECT
public:
    static inline const QString RemoteContentChanged = QStringLiteral("MacRemoteContentChanged");
    static inline const QString RemoteAccountChanged = QStringLiteral("MacRemoteAccountChanged");
    static inline const QString RemoteReconciliationRequested =
        QStringLiteral("MacRemoteReconciliationRequested");
    static inline const QString OpenNoteRequested = QStringLiteral("MacOpenNoteRequested");
    static inline const QString OpenTrashRequested = QStringLiteral("MacOpenTrashRequested");
    static inline const QString TokenRefreshRefused = QStringLiteral("TokenRefreshRefused");
    // The settings window on its Dictation tab, where the desktop's input and
    // accessibility services are checked and what is missing is explained.
    static inline const QString OpenDictationSetupRequested = QStringLiteral("OpenDictationSetupRequested");
    // The backend ended the session and the app is about to sign out: what
    // is kept in memory for the account is written now, before it is decided
    // whether the account's data stays.
    static inline const QString SessionEnding = QStringLiteral("SessionEnding");

    static AppNotices &instance();

    // Posts at once on the main thread; from another thread it is queued there.
    void post(const QString &name, const QVariantMap &userInfo = {});

    // Calls handler(userInfo) for every notice called `name` while `context` lives.
    QMetaObject::Connection observe(const QString &name, const QObject *context,
                                    std::function<void(const QVariantMap &)> handler);

Q_SIGNALS:
    void posted(const QString &name, const QVariantMap &userInfo);

private:
    AppNotices() = default;
};
