/*
 * Connects one shared model to the session and the theme, and switches between the pill and the
 * notch whenever the session's presentation changes. Both controllers read that model, so it is
 * attached and given its theme before the first present().
 */
#include "DictationOverlays.h"

#include "dictation/DictationSession.h"
#include "dictation_ui/DictationNotchController.h"
#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationPillController.h"
#include "platform/ui/Theme.h"

DictationOverlays::DictationOverlays(DictationSession &session, QQmlEngine &engine, Defaults &defaults,
                                     std::function<bool()> isOnline, QObject *parent)
    : QObject(parent), m_session(&session), m_engine(engine), m_defaults(defaults),
      m_model(std::make_unique<DictationOverlayModel>()) {
    m_model->attach(&session, std::move(isOnline));
    Theme *theme = Theme::shared();
    m_model->setDark(theme->dark());
    connect(theme, &Theme::darkChanged, this, [this, theme] { m_model->setDark(theme->dark()); });
    connect(&session, &DictationSession::presentationChanged, this, &DictationOverlays::present);
    // The signal reports later changes only; this call shows what the session already asks for.
    present();
}

// Defined here, where the controller and model types are complete, as their unique_ptr members
// require. Members go in reverse order, so both controllers are destroyed before the model they
// refer to.
DictationOverlays::~DictationOverlays() = default;

void DictationOverlays::present() {
    if (!m_session) {
        return;
    }
    switch (m_session->overlay()) {
    case DictationSession::Overlay::Pill:
        // The other overlay is hidden first, so the two are not shown together.
        if (m_notch) {
            m_notch->hide();
        }
        if (!m_pill) {
            m_pill = std::make_unique<DictationPillController>(m_engine, *m_model, m_defaults);
        }
        // Must precede update(), which uses the preferred screen to place the window.
        m_pill->setPreferredScreen(m_session->overlayScreen());
        m_pill->update();
        return;
    case DictationSession::Overlay::Notch:
        if (m_pill) {
            m_pill->hide();
        }
        if (!m_notch) {
            m_notch = std::make_unique<DictationNotchController>(m_engine, *m_model);
        }
        m_notch->show(m_session->overlayScreen());
        return;
    case DictationSession::Overlay::Hidden:
        break;
    }
    if (m_pill) {
        m_pill->hide();
    }
    if (m_notch) {
        m_notch->hide();
    }
}
