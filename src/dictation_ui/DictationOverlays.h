#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class Defaults;
class DictationNotchController;
class DictationOverlayModel;
class DictationPillController;
class DictationSession;
class QQmlEngine;

// Puts the dictation session's overlay on screen: the pill or the notch as the
// session's presentation says, each made the first time it is needed and then
// kept; both hidden when the session shows none. Main thread only.
class DictationOverlays : public QObject {
    Q_OBJECT
public:
    DictationOverlays(DictationSession &session, QQmlEngine &engine, Defaults &defaults,
                      std::function<bool()> isOnline, QObject *parent = nullptr);
    ~DictationOverlays() override;

    DictationOverlayModel &model() const { return *m_model; }
    // Made on first use; null until then.
    DictationPillController *pill() const { return m_pill.get(); }
    DictationNotchController *notch() const { return m_notch.get(); }

    void present();

private:
    QPointer<DictationSession> m_session;
    QQmlEngine &m_engine;
    Defaults &m_defaults;
    std::unique_ptr<DictationOverlayModel> m_model;
    std::unique_ptr<DictationPillController> m_pill;
    std::unique_ptr<DictationNotchController> m_notch;
};
