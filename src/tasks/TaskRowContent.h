#pragma once

#include "tasks/TasksView.h"

#include <QString>

// What a task's row and its detail panel show, for one reference time (the
// tasks screen's timeline): the completion button, the title and meta line,
// the reminder text and its colour, and the panel's lines.
struct TaskRowContent {
    bool completed = false;
    QString checkboxSymbol;         // "checkmark.circle.fill" or "circle"
    QString checkboxAccessibleName; // "Mark incomplete" or "Complete <title>"
    QString title;
    QString noteTitle; // the note's title, or the shared "Note" text
    bool hasNote = false;
    bool showsRepeat = false; // hidden for "none" in any case
    QString repeatTooltip;    // the rate's title, else the rate as stored
    bool hasReminder = false;
    QString reminderText;         // the time on the same day, else month and day
    QString reminderTooltip;      // full date with the short time
    bool reminderOverdue = false; // drawn red

    // The detail panel.
    QString description; // "No description added." only when empty
    bool descriptionPlaceholder = false;
    QString reminderLine; // abbreviated date with the short time, or "No date"
    QString repeatLine;   // the rate's title, else the rate capitalised
    QString statusLine;   // "Completed" or "Open"

    static TaskRowContent of(const TasksView::Task &task, const QDateTime &now, const TasksView &rules);
};
