#pragma once

#include "app/MacShellRecordingSession.h"
#include "app/model/MacRecordingSessionProtocol.h"

#include <memory>

class MacRecordingNotchRowModel;
class MacRecordingSession;

// The capture area's recording session as the app model and the shell drive
// it. A recording is saved through the home model's audio import, so the home
// model handed to start() must also be a MacRecordingImporting. Main thread only.
class MacRecordingSessionAdapter : public MacRecordingSessionProtocol, public MacShellRecordingSession {
public:
    explicit MacRecordingSessionAdapter(std::unique_ptr<MacRecordingSession> session);
    ~MacRecordingSessionAdapter() override;

    MacRecordingSession &session() const { return *m_session; }

    QCoro::Task<void> start(std::shared_ptr<MacHomeModelProtocol> home, bool showPanelIfBusy,
                            std::optional<RecordingMode> mode) override;
    bool isBusy() const override;
    void stopForSignOut() override;
    void offerLeftoverRecordings(std::function<std::shared_ptr<MacHomeModelProtocol>()> makeHome) override;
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
    std::unique_ptr<MacRecordingSession> m_session;
    // Declared after the session it reads, so it goes first.
    std::unique_ptr<MacRecordingNotchRowModel> m_notchRow;
};
