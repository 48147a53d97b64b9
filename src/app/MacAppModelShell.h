#pragma once

#include "app/MacShellAppModel.h"

#include <memory>

class MacAppModel;

// The app model as the shell's windows, status-area item and delegate use
// it. Its sessions reach the shell when they offer the shell's session
// interfaces (until then the quit guard and the symbol see none).
class MacAppModelShell : public MacShellAppModel {
    Q_OBJECT
public:
    explicit MacAppModelShell(std::unique_ptr<MacAppModel> model, QObject *parent = nullptr);
    ~MacAppModelShell() override;

    MacAppModel &model() const { return *m_model; }

    Route route() const override;
    MacShellRecordingSession *recordingSession() const override;
    MacShellDictationSession *dictationSession() const override;
    QSharedPointer<StoreContainer> libraryContainer() const override;
    QObject *syncViewModel() const override;
    std::optional<QString> maintenanceMessage() const override;
    bool sessionEndedByServer() const override;
    void setSessionEndedByServer(bool ended) override;
    std::optional<QString> signedOutDeviceNotice() const override;
    void clearSignedOutDeviceNotice() override;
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
    std::unique_ptr<MacAppModel> m_model;
};
