#pragma once

#include "app/ShellRecordingSession.h"
#include "app/model/RecordingSessionProtocol.h"

#include <memory>

class RecordingNotchRowModel;
class RecordingSession;

// The capture area's recording session as the app model and the shell drive
// it. A recording is saved through the home model's audio import, so the home
// model handed to start() must also be a RecordingImporting. Main thread only.
class RecordingSessionAdapter : public RecordingSessionProtocol, public ShellRecordingSession {
public:
    explicit RecordingSessionAdapter(std::unique_ptr<RecordingSession> session);
    ~RecordingSessionAdapter() override;

    RecordingSession &session() const { return *m_session; }

    QCoro::Task<void> start(std::shared_ptr<HomeModelProtocol> home, bool showPanelIfBusy,
                            std::optional<RecordingMode> mode) override;
    bool isBusy() const override;
    void stopForSignOut() override;
    void offerLeftoverRecordings(std::function<std::shared_ptr<HomeModelProtocol>()> makeHome) override;
    void setCanStartCapture(std::function<bool()> canStart) override;
    void setShowInNotch(std::function<bool(std::function<void()> fallback)> show) override;
    void setHideFromNotch(std::function<void()> hide) override;
    QVariant notchRowView() const override;
    QMetaObject::Connection observeChanges(const QObject *context, std::function<void()> onChange) override;

    bool isSaving() const override;
    bool isCapturing() const override;
    void showPanel() override;
    void discard() override;

private:
    std::unique_ptr<RecordingSession> m_session;
    // Declared after the session it reads, so it goes first.
    std::unique_ptr<RecordingNotchRowModel> m_notchRow;
};
