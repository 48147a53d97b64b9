/*
 * Places the recording entries in a menu and mirrors a RecordingMenuSection in them. The set of
 * actions is fixed at construction; refresh decides which of them show and what they say, each
 * time the section changes or the menu opens. Texts pass through ShownText::menuEntry on their way
 * into the actions, while triggered actions call the section's slots directly.
 */
#include "recording_ui/RecordingMenuActions.h"

#include "platform/core/ShownText.h"
#include "recording_ui/RecordingMenuSection.h"

#include <QAction>
#include <QMenu>

RecordingMenuActions::RecordingMenuActions(RecordingMenuSection &section, QMenu &menu, QAction *before,
                                           QObject *parent)
    : QObject(parent), m_section(&section) {
    // Inserting before the same action every time keeps the entries in call order. They belong to
    // the menu, not to this object. The slot's type is tested at compile time, so that nullptr,
    // used for the status and error lines, makes an entry without a connection.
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
    m_liveMeeting = add(&RecordingMenuSection::recordLiveMeeting);
    // Kept as a member, unlike the closing separator, because refresh hides it together with the
    // live meeting entry.
    m_liveMeetingSeparator = new QAction(&menu);
    m_liveMeetingSeparator->setSeparator(true);
    menu.insertAction(before, m_liveMeetingSeparator);
    m_voiceNote = add(&RecordingMenuSection::startVoiceNote);
    m_meeting = add(&RecordingMenuSection::startMeeting);
    m_showRecorder = add(&RecordingMenuSection::showRecorder);
    m_finish = add(&RecordingMenuSection::finishAndSave);
    m_error = add(nullptr);
    m_error->setEnabled(false);
    menu.insertSeparator(before);
    connect(&section, &RecordingMenuSection::changed, this, &RecordingMenuActions::refresh);
    // The detected meeting and the open library are read when the menu opens.
    connect(&menu, &QMenu::aboutToShow, this, &RecordingMenuActions::refresh);
    // No signal has arrived yet, so the first state is read here.
    refresh();
}

void RecordingMenuActions::refresh() {
    if (!m_section) {
        return;
    }
    using Form = RecordingMenuSection::Form;
    const Form form = m_section->form();
    // The status line and the two ordinary start entries are opposites: Idle shows voice note and
    // meeting, any other form shows the status instead. The live meeting entry and the error line
    // follow their own conditions, so they can appear in either case.
    const bool idle = form == Form::Idle;
    m_status->setVisible(!idle);
    // Entries hold a device's and a meeting app's name: an "&" stays an ampersand.
    m_status->setText(ShownText::menuEntry(m_section->statusText()));
    m_liveMeeting->setVisible(m_section->showLiveMeeting());
    m_liveMeetingSeparator->setVisible(m_section->showLiveMeeting());
    m_liveMeeting->setText(ShownText::menuEntry(m_section->liveMeetingText()));
    m_voiceNote->setVisible(idle);
    m_voiceNote->setText(ShownText::menuEntry(m_section->voiceNoteText()));
    m_meeting->setVisible(idle);
    m_meeting->setText(ShownText::menuEntry(m_section->meetingText()));
    // Starting can be barred while the entries stay visible, so they are greyed out, not hidden.
    // This applies to all three ways to start.
    for (QAction *start : {m_liveMeeting, m_voiceNote, m_meeting}) {
        start->setEnabled(m_section->startsEnabled());
    }
    m_showRecorder->setVisible(form == Form::Capturing || form == Form::Busy);
    m_showRecorder->setText(ShownText::menuEntry(m_section->showRecorderText()));
    m_finish->setVisible(form == Form::Capturing);
    m_finish->setText(ShownText::menuEntry(m_section->finishText()));
    // An empty error text hides the line, so clearing the text in the section is enough to remove
    // it at the next refresh.
    m_error->setVisible(!m_section->errorText().isEmpty());
    m_error->setText(ShownText::menuEntry(m_section->errorText()));
}
