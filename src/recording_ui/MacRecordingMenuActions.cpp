/*
 * Keeps a block of recording entries in a menu in step with a MacRecordingMenuSection. The
 * constructor inserts the actions once, and refresh then rewrites their visibility, text and
 * enabled state from the section. It runs on the section's changed signal and whenever the menu is
 * about to show. Clicks go straight from an action to a slot of the section, so this object holds
 * no recording state.
 */
#include "recording_ui/MacRecordingMenuActions.h"

#include "recording_ui/MacRecordingMenuSection.h"

#include <QAction>
#include <QMenu>

MacRecordingMenuActions::MacRecordingMenuActions(MacRecordingMenuSection &section, QMenu &menu,
                                                 QAction *before, QObject *parent)
    : QObject(parent), m_section(&section) {
    // Each action lands directly in front of `before`, so the order of the calls below is the
    // order in the menu. The menu is the parent and owns the actions. A nullptr slot gives an
    // entry that does nothing when triggered; the constexpr test drops the connect, which would
    // not compile for it.
    auto add = [&](auto slot) {
        auto *action = new QAction(&menu);
        menu.insertAction(before, action);
        if constexpr (!std::is_same_v<decltype(slot), std::nullptr_t>) {
            connect(action, &QAction::triggered, &section, slot);
        }
        return action;
    };
    m_status = add(nullptr);
    m_status->setEnabled(false);
    m_liveMeeting = add(&MacRecordingMenuSection::recordLiveMeeting);
    m_liveMeetingSeparator = new QAction(&menu);
    m_liveMeetingSeparator->setSeparator(true);
    menu.insertAction(before, m_liveMeetingSeparator);
    m_voiceNote = add(&MacRecordingMenuSection::startVoiceNote);
    m_meeting = add(&MacRecordingMenuSection::startMeeting);
    m_showRecorder = add(&MacRecordingMenuSection::showRecorder);
    m_finish = add(&MacRecordingMenuSection::finishAndSave);
    m_error = add(nullptr);
    m_error->setEnabled(false);
    menu.insertSeparator(before);
    connect(&section, &MacRecordingMenuSection::changed, this, &MacRecordingMenuActions::refresh);
    // The detected meeting and the open library are read when the menu opens.
    connect(&menu, &QMenu::aboutToShow, this, &MacRecordingMenuActions::refresh);
    // Fills in the entries at once, since until now they have no text and the conditional ones are
    // still visible.
    refresh();
}

void MacRecordingMenuActions::refresh() {
    if (!m_section) {
        return;
    }
    using Form = MacRecordingMenuSection::Form;
    const Form form = m_section->form();
    const bool idle = form == Form::Idle;
    m_status->setVisible(!idle);
    m_status->setText(m_section->statusText());
    m_liveMeeting->setVisible(m_section->showLiveMeeting());
    m_liveMeetingSeparator->setVisible(m_section->showLiveMeeting());
    m_liveMeeting->setText(m_section->liveMeetingText());
    m_voiceNote->setVisible(idle);
    m_voiceNote->setText(m_section->voiceNoteText());
    m_meeting->setVisible(idle);
    m_meeting->setText(m_section->meetingText());
    for (QAction *start : {m_liveMeeting, m_voiceNote, m_meeting}) {
        start->setEnabled(m_section->startsEnabled());
    }
    // While Capturing, both this entry and the finish entry show; while Busy, the recorder can
    // still be opened but there is nothing to finish.
    m_showRecorder->setVisible(form == Form::Capturing || form == Form::Busy);
    m_showRecorder->setText(m_section->showRecorderText());
    m_finish->setVisible(form == Form::Capturing);
    m_finish->setText(m_section->finishText());
    m_error->setVisible(!m_section->errorText().isEmpty());
    m_error->setText(m_section->errorText());
}
