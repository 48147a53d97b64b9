#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class Defaults;
class MacDictationNotchController;
class MacDictationOverlayModel;
class MacDictationPillController;
class MacDictationSession;
class QQmlEngine;

// Puts the dictation session's overlay on screen: the pill or the notch as the
// session's presentation says, each made the first time it is needed and then
// kept; both hidden when the session shows none. Main thread only.
class MacDictationOverlays : public QObject {
    Q_OBJECT
public:
    MacDictationOverlays(MacDictationSession &session, QQmlEngine &engine, Defaults &defaults,
                         std::function<bool()> isOnline, QObject *parent = nullptr);
    ~MacDictationOverlays() override;

    MacDictationOverlayModel &model() const { return *m_model; }
    // Made on first use; null until then.
    MacDictationPillController *pill() const { return m_pill.get(); }
    MacDictationNotchController *notch() const { return m_notch.get(); }

    void present();

private:
    QPointer<MacDictationSession> m_session;
    QQmlEngine &m_engine;
    Defaults &m_defaults;
    std::unique_ptr<MacDictationOverlayModel> m_model;
    std::unique_ptr<MacDictationPillController> m_pill;
    std::unique_ptr<MacDictationNotchController> m_notch;
};
