/*
 * Keeps one overlay on screen in step with the session. Each presentationChanged signal runs
 * present(), which hides the overlay not wanted, creates the wanted one if needed and hands it the
 * session's screen. Both controllers are given the same model, which is attached to the session
 * before either exists.
 */
#include "MacDictationOverlays.h"

#include "dictation/MacDictationSession.h"
#include "dictation_ui/MacDictationNotchController.h"
#include "dictation_ui/MacDictationOverlayModel.h"
#include "dictation_ui/MacDictationPillController.h"
#include "platform/ui/Theme.h"

MacDictationOverlays::MacDictationOverlays(MacDictationSession &session, QQmlEngine &engine, Defaults &defaults,
                                           std::function<bool()> isOnline, QObject *parent)
    : QObject(parent), m_session(&session), m_engine(engine), m_defaults(defaults),
      m_model(std::make_unique<MacDictationOverlayModel>()) {
    m_model->attach(&session, std::move(isOnline));
    Theme *theme = Theme::shared();
    m_model->setDark(theme->dark());
    connect(theme, &Theme::darkChanged, this, [this, theme] { m_model->setDark(theme->dark()); });
    connect(&session, &MacDictationSession::presentationChanged, this, &MacDictationOverlays::present);
    // The signal reports only later changes, so the state the session is already in is applied
    // here.
    present();
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
// Members die in reverse order, so both controllers go before the model they were given.
MacDictationOverlays::~MacDictationOverlays() = default;

void MacDictationOverlays::present() {
    // The QPointer turns null once the session is destroyed.
    if (!m_session) {
        return;
    }
    switch (m_session->overlay()) {
    case MacDictationSession::Overlay::Pill:
        if (m_notch) {
            m_notch->hide();
        }
        if (!m_pill) {
            m_pill = std::make_unique<MacDictationPillController>(m_engine, *m_model, m_defaults);
        }
        // Passed on every call, because a kept pill may have to change screens.
        m_pill->setPreferredScreen(m_session->overlayScreen());
        m_pill->update();
        return;
    case MacDictationSession::Overlay::Notch:
        if (m_pill) {
            m_pill->hide();
        }
        if (!m_notch) {
            m_notch = std::make_unique<MacDictationNotchController>(m_engine, *m_model);
        }
        m_notch->show(m_session->overlayScreen());
        return;
    case MacDictationSession::Overlay::Hidden:
        break;
    }
    if (m_pill) {
        m_pill->hide();
    }
    if (m_notch) {
        m_notch->hide();
    }
}
