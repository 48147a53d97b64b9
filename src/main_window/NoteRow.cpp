/*
 * Works out what a note's list row shows: icon, title, preview, tag, attachments and the line of
 * dates and length. The functions keep no state about a note and read it at each call. A locked
 * note gets a lock icon and fixed texts, and its tag, attachments and voice label are withheld;
 * metaParts makes no such distinction.
 */
#include "main_window/NoteRow.h"

#include "home/TrashCountdown.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "main_window/NoteRowsModel.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

#include <QRegularExpression>
#include <cmath>

namespace NoteRow {

namespace {
// The longest recording a row gives a length for; anything longer (or not a
// number) is taken for a broken value and shows no length.
constexpr double longestRecording = 7 * 24 * 3600.0;

// The locale's long date without its weekday, with the short month name:
// "MMM d, yyyy" (English), "d. MMM yyyy" (German), "yyyy年M月d日" (Japanese).
QString abbreviatedDateFormat(const QLocale &locale) {
    // Works on the format pattern, not on a finished date: "dddd, MMMM d, yyyy" first loses "dddd,
    // " and then becomes "MMM d, yyyy". The surrounding space and punctuation go with the weekday
    // so that no stray comma is left.
    static const QRegularExpression weekday(QStringLiteral("\\s*dddd[,.]?\\s*"));
    // The lookarounds match a run of exactly four M's, so the single M in a Japanese pattern is
    // left alone.
    static const QRegularExpression fullMonth(QStringLiteral("(?<!M)MMMM(?!M)"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    format.replace(fullMonth, QStringLiteral("MMM"));
    return format.trimmed();
}

} // namespace

bool isLocked(const Note &note) {
    return note.isLocked().value_or(false);
}

// One sign is enough, so a recording that has just a local file, or just a server address, still
// counts.
bool hasAudio(const Note &note) {
    return note.audioLength() > 0 || note.serverAudioUrl().has_value() || note.localAudioPath().has_value();
}

QString iconSymbol(const Note &note) {
    if (isLocked(note)) {
        return QStringLiteral("lock");
    }
    return hasAudio(note) ? QStringLiteral("waveform") : QStringLiteral("doc.text");
}

QString iconLabel(const Note &note) {
    if (!isLocked(note) && hasAudio(note)) {
        return L10n::text("mac.home.voiceNote", "Voice note");
    }
    return QString();
}

QString title(const Note &note) {
    return isLocked(note) ? L10n::text(QStringLiteral("noteDetails.locked.title"))
                          : ShownText::title(note.title());
}

QString previewText(const Note &note) {
    // Emptiness is tested on the snippet rather than the raw summary, so a summary that yields no
    // preview falls back to the note's text.
    const QString summary = NoteRowsModel::previewSnippet(note.summary());
    return summary.isEmpty() ? NoteRowsModel::previewSnippet(note.text()) : summary;
}

QString preview(const Note &note) {
    return isLocked(note) ? L10n::text(QStringLiteral("noteDetails.locked.subtitle")) : previewText(note);
}

bool showsTag(const Note &note, bool tagsEnabled) {
    return !isLocked(note) && tagsEnabled && note.tagName().has_value();
}

bool showsAttachments(const Note &note) {
    if (isLocked(note)) {
        return false;
    }
    const auto attachments = note.attachments();
    return attachments && !attachments->isEmpty();
}

QString dateText(const QDateTime &date, const QTimeZone &zone, const QLocale &locale) {
    // Converting to the zone comes first because it can change the day: 23:30 UTC on the 1st is
    // 01:30 on the 2nd at UTC+2.
    const QDateTime local = date.toTimeZone(zone);
    // Chinese, Japanese and Korean put the time after the date with a space, others after a comma.
    const QLocale::Script script = locale.script();
    const bool cjk = script == QLocale::HanScript || script == QLocale::SimplifiedHanScript ||
                     script == QLocale::TraditionalHanScript || script == QLocale::JapaneseScript ||
                     script == QLocale::KoreanScript;
    return locale.toString(local.date(), abbreviatedDateFormat(locale)) +
           (cjk ? QStringLiteral(" ") : QStringLiteral(", ")) +
           locale.toString(local.time(), QLocale::ShortFormat);
}

// The order is created, edited, length, days left in the trash. Each part after the first brings
// its own leading dot, so leaving one out leaves no loose separator.
QStringList metaParts(const Note &note, const QDateTime &now, const QTimeZone &zone, const QLocale &locale) {
    QStringList parts;
    parts.append(L10n::formatWithDefault(QStringLiteral("mac.home.row.created"), QStringLiteral("Created %@"),
                                         dateText(note.timestamp(), zone, locale)));
    // An edit time equal to the creation time adds nothing, so a note never changed shows just its
    // creation.
    if (const auto edited = note.lastEdited(); edited && edited->isValid() && *edited > note.timestamp()) {
        parts.append(L10n::formatWithDefault(QStringLiteral("mac.home.row.edited"), QStringLiteral("· Edited %@"),
                                             dateText(*edited, zone, locale)));
    }
    const double length = note.audioLength();
    // The range is checked before formatting: 90 seconds passes, while 0, NaN, infinity and
    // anything above 604800 seconds add no part.
    if (std::isfinite(length) && length > 0 && length <= longestRecording) {
        parts.append(QStringLiteral("· ") + Note::formatDuration(length));
    }
    if (note.isTrashed().value_or(false)) {
        // A trashed note for which no count can be given gets no countdown part.
        if (const auto days = TrashCountdown::trashDaysRemaining(note.deletedAt(), now, zone)) {
            parts.append(QStringLiteral("· ") + L10n::format(QStringLiteral("trash.daysRemaining"), *days));
        }
    }
    return parts;
}

// Image types match by prefix, so "image/png" gives the photo symbol; PDF must match in full, and
// other types get the plain document.
QString attachmentSymbol(const QString &mimeType) {
    if (mimeType.startsWith(QLatin1String("image/"))) {
        return QStringLiteral("photo");
    }
    if (mimeType == QLatin1String("application/pdf")) {
        return QStringLiteral("doc.richtext");
    }
    return QStringLiteral("doc");
}

} // namespace NoteRow
