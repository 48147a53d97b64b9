#pragma once

#include "home/HomeDashboard.h"
#include "services/L10n.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

class Note;
class NoteTask;

// What the dashboard's note and task rows show of a note or task: pure
// functions of the record, the unlocked note, the time zone and the locale.
namespace DashboardRowText {

// A recorded length above zero, else a server or local audio address (an empty one counts).
bool noteHasAudio(const Note &note);
// "Text" without audio; "" for audio of unknown length; else the rounded
// length in seconds below a minute, in hours and minutes from a minute on.
QString noteDurationText(const Note &note, const QLocale &locale = L10n::displayLocale());
// The text (else the summary) on one line, trimmed.
QString notePreviewText(const Note &note);
// The note is locked and is not the one unlocked right now.
bool isLocked(const Note &note, const std::optional<QUuid> &unlockedNoteID);
// The task's note is locked and is not the one unlocked right now.
bool isTaskLocked(const NoteTask &task, const std::optional<QUuid> &unlockedNoteID);

// The recent row's date: the last edit (else the creation) as the short time
// for today and yesterday, as abbreviated month and day for earlier.
QString activityDateText(const Note &note, HomeDashboard::Day day, const QTimeZone &zone,
                         const QLocale &locale = L10n::displayLocale());
// The starred card's line: creation date and duration text, empty parts left out, joined by " · ".
QString starredMetaText(const Note &note, const QTimeZone &zone, const QLocale &locale = L10n::displayLocale());
// The abbreviated month and the day number in the locale's order ("Mar 14").
QString monthDayText(const QDateTime &date, const QTimeZone &zone, const QLocale &locale = L10n::displayLocale());

// The placeholders of a locked note.
QString lockedTitle();
QString lockedSubtitle();

} // namespace DashboardRowText
