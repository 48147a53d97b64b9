#pragma once

#include <QObject>
#include <QPointer>

class RecordingMenuSection;
class QAction;
class QMenu;

// The recording section as entries of a desktop menu (the status area's
// menu, where trays only show menus): inserted before `before` and kept in
// step with the section's form. Main thread only.
class RecordingMenuActions : public QObject {
    Q_OBJECT
public:
    RecordingMenuActions(RecordingMenuSection &section, QMenu &menu, QAction *before,
                         QObject *parent = nullptr);

    QAction *status() const { return m_status; }
    QAction *liveMeeting() const { return m_liveMeeting; }
    QAction *voiceNote() const { return m_voiceNote; }
    QAction *meeting() const { return m_meeting; }
    QAction *showRecorder() const { return m_showRecorder; }
    QAction *finish() const { return m_finish; }
    QAction *error() const { return m_error; }

    void refresh();

private:
    QPointer<RecordingMenuSection> m_section;
    QAction *m_status = nullptr;
    QAction *m_liveMeeting = nullptr;
    QAction *m_liveMeetingSeparator = nullptr;
    QAction *m_voiceNote = nullptr;
    QAction *m_meeting = nullptr;
    QAction *m_showRecorder = nullptr;
    QAction *m_finish = nullptr;
    QAction *m_error = nullptr;
};
