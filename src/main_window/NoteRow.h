#pragma once

#include "services/L10n.h"
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

class Note;

// What a note card shows, derived from the note afresh on every read: the
// title and preview (masked for a locked note), the badge, the meta line of
// dates and duration, and whether the tag chip and attachment strip show.
namespace NoteRow {

bool isLocked(const Note &note);
// A recording is known: a length above 0, a server address or a local path
// (an empty one counts as present).
bool hasAudio(const Note &note);
// "lock", "waveform" or "doc.text".
QString iconSymbol(const Note &note);
// The badge's label for a voice note; empty otherwise.
QString iconLabel(const Note &note);
QString title(const Note &note);
// The trimmed summary, else the trimmed text, cut to 500 characters.
QString previewText(const Note &note);
QString preview(const Note &note);
// The tag chip shows for an unlocked note with a tag when tags are on.
bool showsTag(const Note &note, bool tagsEnabled);
bool showsAttachments(const Note &note);
// The parts of the meta line: created, edited when later than created,
// the duration when it is a usable length above 0, the days left in the trash.
QStringList metaParts(const Note &note, const QDateTime &now, const QTimeZone &zone,
                      const QLocale &locale = L10n::displayLocale());
// A date as the row shows it, in the locale's order: abbreviated month, day,
// year and short time ("Jan 5, 2026, 3:04 PM", "5. Jan. 2026, 15:04").
QString dateText(const QDateTime &date, const QTimeZone &zone, const QLocale &locale = L10n::displayLocale());
// "photo", "doc.richtext" or "doc" by MIME type.
QString attachmentSymbol(const QString &mimeType);

} // namespace NoteRow
