#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <optional>

class ShellDictationSession;
class ShellRecordingSession;
class StoreContainer;

// The app-wide model as the shell's windows, menu-bar item and delegate use
// it: the route, the sessions, the open library, the alerts' flags and the
// answers of the route screens. Main thread.
class ShellAppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app model is made by the app")
public:
    // What the main window shows, in this order.
    enum class Route {
        Startup,
        Maintenance,
        ForceUpdate,
        Onboarding,
        Authentication,
        Sync,
        StorageError,
        Home
    };
    Q_ENUM(Route)

    using QObject::QObject;

    virtual Route route() const = 0;
    // The sessions; null while the app has none.
    virtual ShellRecordingSession *recordingSession() const = 0;
    virtual ShellDictationSession *dictationSession() const = 0;
    // The open library of the signed-in account; null when none is open.
    virtual QSharedPointer<StoreContainer> libraryContainer() const = 0;
    // The model the first-download screen binds to; null without one (the
    // sync route then shows nothing).
    virtual QObject *syncViewModel() const = 0;

    // The backend's maintenance message, shown as received.
    virtual std::optional<QString> maintenanceMessage() const = 0;
    virtual bool sessionEndedByServer() const = 0;
    virtual void setSessionEndedByServer(bool ended) = 0;
    virtual std::optional<QString> signedOutDeviceNotice() const = 0;
    virtual void clearSignedOutDeviceNotice() = 0;
    // The library was damaged, set aside and is being downloaded afresh.
    virtual bool libraryReplaced() const = 0;
    virtual void clearLibraryReplaced() = 0;

    // The main window's first showing: starts the model once per process.
    virtual void startOnce() = 0;
    // Starts it again ("Try again", "Check again").
    virtual void restart() = 0;
    // The storage-error screen: opens the library again, or signs out keeping the data.
    virtual void retryLibrary() = 0;
    virtual void signInAgain() = 0;
    virtual void finishOnboarding() = 0;
    // Whether signing out now loses work that exists only here.
    virtual bool signOutLosesWork() const = 0;
    // After the server ended the session: cancels dictation, stops the
    // recording session and signs out here with the account's data removed.
    virtual void endSessionLocally() = 0;
    virtual void didAuthenticate(bool notesExist, std::optional<QString> signedOutDevice) = 0;
    virtual void finishSync() = 0;
    virtual void handleSessionExpired() = 0;

    // Hooks the main window installs.
    virtual void setOpenMainWindow(std::function<void()> open) = 0;
    virtual void setOnSignOut(std::function<void()> hook) = 0;

Q_SIGNALS:
    // Any published field or either session changed.
    void changed();
};
