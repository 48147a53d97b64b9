#pragma once

#include "app/ShellDictationSession.h"
#include "app/model/DictationSessionProtocol.h"

#include <memory>

class DictationSession;

// The dictation area's session as the app model and the shell drive it,
// together with whatever the session borrows from (kept alive until the
// session is gone). Main thread only.
class DictationSessionAdapter : public DictationSessionProtocol, public ShellDictationSession {
public:
    // What the session's parts point into; destroyed after the session.
    class Keepalive {
    public:
        virtual ~Keepalive() = default;
    };

    explicit DictationSessionAdapter(std::unique_ptr<DictationSession> session,
                                     std::unique_ptr<Keepalive> borrowed = {});
    ~DictationSessionAdapter() override;

    // The session on the desktop: the production backend, the microphone
    // recorder limited to 120 s, the global shortcut and the paste target.
    static std::unique_ptr<DictationSessionAdapter> makeForDesktop();

    DictationSession &session() const { return *m_session; }

    void setAccount(std::optional<qint64> userID) override;
    bool isBusy() const override;
    bool hasPendingRecording() const override;
    bool canUseNotch() const override;
    void updatePresentation() override;
    bool hasNotchActivity() const override;
    void setNotchActivity(std::optional<NotchActivity> activity) override;
    void setCanStartRecording(std::function<bool()> canStart) override;
    QMetaObject::Connection observeChanges(const QObject *context, std::function<void()> onChange) override;

    void cancel() override;
    bool hasAccount() const override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    bool showsIdlePill() const override;
    void setShowIdlePill(bool show) override;

private:
    std::unique_ptr<Keepalive> m_borrowed;
    std::unique_ptr<DictationSession> m_session;
};
