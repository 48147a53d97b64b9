/*
 * Turns a note or task into the short strings of the dashboard rows without keeping any state.
 * Whether a note has audio decides between the word for a text note and a length, and the starred
 * line combines that result with the creation day. Dates are moved into the given zone before a
 * day or time is read from them, and the locale decides the order of day and month.
 */
#include "home_dashboard/DashboardRowText.h"

#include "library/Note.h"
#include "library/NoteTask.h"
#include "services/L10n.h"

#include <cmath>

namespace DashboardRowText {

namespace {

// Whether the locale writes the day before the month.
bool dayFirst(const QLocale &locale) {
    // In a date pattern "d" stands for the day and capital "M" for the month: "dd.MM.yy" gives 0
    // and 3, so the day leads, while "M/d/yy" does not. A pattern lacking either letter counts as
    // month first.
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = pattern.indexOf(u'd');
    const qsizetype month = pattern.indexOf(u'M');
    return day >= 0 && month >= 0 && day < month;
}

QDate dayIn(const QDateTime &date, const QTimeZone &zone) {
    return date.toTimeZone(zone).date();
}

QDateTime activityDate(const Note &note) {
    return note.lastEdited().value_or(note.timestamp());
}

} // namespace

bool noteHasAudio(const Note &note) {
    return note.audioLength() > 0 || note.serverAudioUrl().has_value() || note.localAudioPath().has_value();
}

QString noteDurationText(const Note &note, const QLocale &locale) {
    if (!noteHasAudio(note)) {
        return L10n::text(QStringLiteral("mac.home.row.text"), QStringLiteral("Text"));
    }
    // May be 0 here, when only an audio address exists. The negated comparison below also catches
    // NaN, and the upper bound keeps the conversion to an integer in range.
    const double length = note.audioLength();
    // Lengths come from the server: only a finite length of a sane size is shown.
    if (!(length > 0) || !std::isfinite(length) || length > 1.0e9) {
        return QString();
    }
    const qint64 seconds = qint64(std::round(length));
    if (length < 60) {
        return L10n::formatWithDefault(QStringLiteral("mac.home.row.seconds"), QStringLiteral("%@s"),
                                       locale.toString(seconds));
    }
    // 3725 seconds give 1 hour and 2 minutes, and the last 5 seconds are left out. An exact 3600
    // shows the hours alone.
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    QStringList parts;
    if (hours > 0) {
        parts << L10n::formatWithDefault(QStringLiteral("mac.home.row.hours"), QStringLiteral("%@h"),
                                         locale.toString(hours));
    }
    if (minutes > 0) {
        parts << L10n::formatWithDefault(QStringLiteral("mac.home.row.minutes"), QStringLiteral("%@m"),
                                         locale.toString(minutes));
    }
    return parts.join(u' ');
}

QString notePreviewText(const Note &note) {
    QString text = note.text().isEmpty() ? note.summary() : note.text();
    // Works on a copy, so the note keeps its line breaks. Trimming comes last to remove the spaces
    // that leading or trailing breaks turned into.
    text.replace(u'\n', u' ');
    return text.trimmed();
}

bool isLocked(const Note &note, const std::optional<QUuid> &unlockedNoteID) {
    // An unset lock flag counts as not locked. An empty unlockedNoteID differs from every id, so a
    // locked note then stays locked.
    return note.isLocked().value_or(false) && unlockedNoteID != note.id();
}

bool isTaskLocked(const NoteTask &task, const std::optional<QUuid> &unlockedNoteID) {
    const Note *note = task.note();
    return note && isLocked(*note, unlockedNoteID);
}

QString monthDayText(const QDateTime &date, const QTimeZone &zone, const QLocale &locale) {
    const QDate day = dayIn(date, zone);
    const QString month = locale.monthName(day.month(), QLocale::ShortFormat);
    const QString number = QString::number(day.day());
    return dayFirst(locale) ? number + u' ' + month : month + u' ' + number;
}

QString activityDateText(const Note &note, HomeDashboard::Day day, const QTimeZone &zone,
                         const QLocale &locale) {
    const QDateTime date = activityDate(note);
    if (day == HomeDashboard::Day::earlier) {
        return monthDayText(date, zone, locale);
    }
    return locale.toString(date.toTimeZone(zone).time(), QLocale::ShortFormat);
}

QString starredMetaText(const Note &note, const QTimeZone &zone, const QLocale &locale) {
    QStringList parts{monthDayText(note.timestamp(), zone, locale), noteDurationText(note, locale)};
    // Without this, audio of unknown length would leave a separator with nothing after it.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString lockedTitle() {
    return L10n::text(QStringLiteral("noteDetails.locked.title"));
}

QString lockedSubtitle() {
    return L10n::text(QStringLiteral("noteDetails.locked.subtitle"));
}

} // namespace DashboardRowText
