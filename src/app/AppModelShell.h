#pragma once

#include "app/ShellAppModel.h"

#include <memory>

class AppModel;

// The app model as the shell's windows, status-area item and delegate use
// it. Its sessions reach the shell when they offer the shell's session
// interfaces (until then the quit guard and the symbol see none).
class AppModelShell : public ShellAppModel {
    Q_OBJECT
public:
    explicit AppModelShell(std::unique_ptr<AppModel> model, QObject *parent = nullptr);
    ~AppModelShell() override;

    AppModel &model() const { return *m_model; }

    Route route() const override;
    ShellRecordingSession *recordingSession() const override;
    ShellDictationSession *dictationSession() const override;
    QSharedPointer<StoreContainer> libraryContainer() const override;
    QObject *syncViewModel() const override;
    std::optional<QString> maintenanceMessage() const override;
    bool sessionEndedByServer() const override;
    void setSessionEndedByServer(bool ended) override;
    std::optional<QString> signedOutDeviceNotice() const override;
    void clearSignedOutDeviceNotice() override;
    bool libraryReplaced() const override;
    void clearLibraryReplaced() override;
    void startOnce() override;
    void restart() override;
    void retryLibrary() override;
    void signInAgain() override;
    void finishOnboarding() override;
    bool signOutLosesWork() const override;
    void endSessionLocally() override;
    void didAuthenticate(bool notesExist, std::optional<QString> signedOutDevice) override;
    void finishSync() override;
    void handleSessionExpired() override;
    void setOpenMainWindow(std::function<void()> open) override;
    void setOnSignOut(std::function<void()> hook) override;

private:
    std::unique_ptr<AppModel> m_model;
};
