// What a note card shows, derived from the note: the title and preview with
// their fallbacks and the locked masking, the badge, the meta line, the tag
// chip, the attachment strip, and the upload line.

#include "main_window/NoteRow.h"
#include "home/UploadProgressTracker.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "main_window/NoteRowStatus.h"
#include "main_window/NoteRowsModel.h"
#include "services/L10n.h"

#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// The base of the expected dates. An afternoon hour makes 12-hour and 24-hour formats differ: 3:04
// PM against 15:04.
const QDateTime created = QDateTime(QDate(2026, 1, 5), QTime(15, 4), QTimeZone::utc());
// A fixed locale keeps the expected texts independent of the settings of the machine that runs the
// tests.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Builds a titled note with a fresh id, the fixed timestamp and no audio length; `adjust` runs
// last, so it can override these values.
std::unique_ptr<Note> makeNote(const std::function<void(Note &)> &adjust = {}) {
    auto note = std::make_unique<Note>();
    note->setId(QUuid::createUuid());
    note->setTitle(QStringLiteral("Standup"));
    note->setTimestamp(created);
    note->setAudioLength(0);
    // Calling an empty std::function throws, so the default argument has to be skipped.
    if (adjust) {
        adjust(*note);
    }
    return note;
}

// Qt's time format may put a narrow no-break space before "PM".
QString plainSpaces(QString text) {
    // Both the narrow and the ordinary no-break space become plain spaces, so the expected texts
    // can be typed with normal ones.
    return text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
}

// Each case states the title, preview, symbol, tag chip and attachment strip together, so a change
// that fixes one and breaks another shows in the same row.
TEST(NoteRow, TitlePreviewBadgeAndChipsFollowTheNote) {
    struct Case {
        const char *label;
        std::function<void(Note &)> adjust;
        QString title;
        QString preview;
        QString symbol;
        bool showsTag;
        bool showsAttachments;
    };
    const auto attach = [](Note &note) {
        auto *file = new NoteAttachment(&note);
        file->setId(QUuid::createUuid());
        file->setFileName(QStringLiteral("slides.pdf"));
        file->setMimeType(QStringLiteral("application/pdf"));
        note.appendAttachment(file);
    };
    // 600 characters are over the limit of 500, so the expected preview is 500 letters plus the
    // ellipsis, 501 characters in all.
    const QString longText = QString(600, QLatin1Char('a'));
    // The summary wins over the text unless it is blank after trimming. Trimming also comes before
    // the length check: 500 letters and three blanks count as 500 and get no ellipsis. A local
    // path that was set, even to an empty string, gives the waveform, while a note with none set
    // shows the document symbol.
    const Case cases[] = {
        {"summary first", [](Note &n) { n.setSummary(QStringLiteral("  The gist \n")); n.setText(QStringLiteral("Body")); },
         QStringLiteral("Standup"), QStringLiteral("The gist"), QStringLiteral("doc.text"), false, false},
        {"blank summary previews the text", [](Note &n) { n.setSummary(QStringLiteral(" \n\t")); n.setText(QStringLiteral("\nBody ")); },
         QStringLiteral("Standup"), QStringLiteral("Body"), QStringLiteral("doc.text"), false, false},
        {"both empty", [](Note &) {}, QStringLiteral("Standup"), QString(), QStringLiteral("doc.text"), false, false},
        {"long text is cut at 500 with an ellipsis", [&](Note &n) { n.setText(longText); },
         QStringLiteral("Standup"), QString(500, QLatin1Char('a')) + QChar(0x2026), QStringLiteral("doc.text"), false, false},
        {"500 characters and trailing blanks are not cut", [&](Note &n) { n.setText(QString(500, QLatin1Char('a')) + QStringLiteral("   ")); },
         QStringLiteral("Standup"), QString(500, QLatin1Char('a')), QStringLiteral("doc.text"), false, false},
        {"server audio without a length", [](Note &n) { n.setServerAudioUrl(QStringLiteral("https://x/a.m4a")); },
         QStringLiteral("Standup"), QString(), QStringLiteral("waveform"), false, false},
        {"an empty local path counts as audio", [](Note &n) { n.setLocalAudioPath(QString()); },
         QStringLiteral("Standup"), QString(), QStringLiteral("waveform"), false, false},
        {"tag and attachments", [&](Note &n) { n.setTagName(QStringLiteral("Work")); attach(n); },
         QStringLiteral("Standup"), QString(), QStringLiteral("doc.text"), true, true},
        {"locked masks title and preview, hides tag and attachments",
         [&](Note &n) { n.setIsLocked(true); n.setSummary(QStringLiteral("secret")); n.setTagName(QStringLiteral("Work"));
                        // The length and the attachment give the lock something to hide: the
                        // symbol must still be the lock, and the attachment strip must stay away.
                        n.setAudioLength(30); attach(n); },
         L10n::text(QStringLiteral("noteDetails.locked.title")), L10n::text(QStringLiteral("noteDetails.locked.subtitle")),
         QStringLiteral("lock"),
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto note = makeNote(c.adjust);
        EXPECT_EQ(NoteRow::title(*note), c.title);
        EXPECT_EQ(NoteRow::preview(*note), c.preview);
        EXPECT_EQ(NoteRow::iconSymbol(*note), c.symbol);
        // The second argument is the switch for tags as a whole. Switched on, the note decides;
        // switched off, no chip shows whatever the note holds.
        EXPECT_EQ(NoteRow::showsTag(*note, true), c.showsTag);
        EXPECT_FALSE(NoteRow::showsTag(*note, false));
        EXPECT_EQ(NoteRow::showsAttachments(*note), c.showsAttachments);
    }
    EXPECT_EQ(NoteRow::attachmentSymbol(QStringLiteral("image/png")), "photo");
    EXPECT_EQ(NoteRow::attachmentSymbol(QStringLiteral("application/pdf")), "doc.richtext");
    // "pdfx" begins like the PDF type, so this holds the match to the whole type and not to a
    // prefix.
    EXPECT_EQ(NoteRow::attachmentSymbol(QStringLiteral("application/pdfx")), "doc");
}

// Checks which parts the meta line gets. The creation date comes first, and each part after it
// starts with a middle dot.
TEST(NoteRow, MetaLineShowsDatesUsableDurationsAndDaysLeft) {
    // NaN compares false with every number, so a plain "not above zero" check would let it
    // through; it needs a case of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Three days after creation. A note deleted at `created` then has 27 days left, which makes 30
    // days in all.
    const QDateTime now = created.addDays(3);
    const QString createdText = QStringLiteral("Created Jan 5, 2026, 3:04 PM");
    struct Case {
        const char *label;
        std::function<void(Note &)> adjust;
        QStringList parts;
    };
    // The edit date shows only when it is later than the creation date, so equal and earlier ones
    // are dropped. A length of 125 seconds is 2 * 60 + 5 and reads "2:05". Zero, negative,
    // non-finite and absurdly large lengths show no duration; 1e300 is finite but fits no integer
    // type. Days left need both the trash mark and a deletion date.
    const Case cases[] = {
        {"created only", [](Note &) {}, {createdText}},
        {"edited later", [](Note &n) { n.setLastEdited(created.addSecs(3600)); },
         {createdText, QStringLiteral("· Edited Jan 5, 2026, 4:04 PM")}},
        {"edited at creation", [](Note &n) { n.setLastEdited(created); }, {createdText}},
        {"edited before creation", [](Note &n) { n.setLastEdited(created.addSecs(-60)); }, {createdText}},
        {"duration", [](Note &n) { n.setAudioLength(125); }, {createdText, QStringLiteral("· 2:05")}},
        {"zero duration", [](Note &n) { n.setAudioLength(0); }, {createdText}},
        {"negative duration", [](Note &n) { n.setAudioLength(-4); }, {createdText}},
        {"not a number", [=](Note &n) { n.setAudioLength(nan); }, {createdText}},
        {"infinite", [=](Note &n) { n.setAudioLength(inf); }, {createdText}},
        {"beyond any recording", [](Note &n) { n.setAudioLength(1e300); }, {createdText}},
        {"trashed three days ago", [](Note &n) { n.setIsTrashed(true); n.setDeletedAt(created); },
         {createdText, QStringLiteral("· ") + L10n::format(QStringLiteral("trash.daysRemaining"), 27)}},
        {"trashed without a date", [](Note &n) { n.setIsTrashed(true); }, {createdText}},
        {"not trashed keeps no days", [](Note &n) { n.setDeletedAt(created); }, {createdText}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto note = makeNote(c.adjust);
        // The current time, zone and locale are passed in, so the result does not depend on the
        // machine's clock or settings.
        QStringList parts = NoteRow::metaParts(*note, now, QTimeZone::utc(), english);
        // The loop variable is a reference, so the replaced text is written back into the list.
        for (QString &part : parts) {
            part = plainSpaces(part);
        }
        EXPECT_EQ(parts, c.parts);
    }
}

// One instant is formatted in each locale: the order of day, month and year, the 12- or 24-hour
// clock and the place of the day-half marker come from the locale, not from a pattern shared by
// all.
TEST(NoteRow, DatesFollowTheLocalesOrder) {
    struct Case {
        QLocale locale;
        const char *text;
    };
    const Case cases[] = {
        {english, "Jan 5, 2026, 3:04 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "5. Jan. 2026, 15:04"},
        {QLocale(QLocale::French, QLocale::France), "5 janv. 2026, 15:04"},
        {QLocale(QLocale::Italian, QLocale::Italy), "5 gen 2026, 15:04"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2026年1月5日 15:04"},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "2026년 1월 5일 오후 3:04"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Comparing as UTF-8 std::string lets the Japanese and Korean texts stand as ordinary
        // literals and print readably on failure.
        EXPECT_EQ(plainSpaces(NoteRow::dateText(created, QTimeZone::utc(), c.locale)).toStdString(), c.text);
    }
    // The time zone decides the day.
    EXPECT_EQ(plainSpaces(NoteRow::dateText(created.addSecs(9 * 3600), QTimeZone("Asia/Tokyo"), english))
                  .toStdString(),
              "Jan 6, 2026, 9:04 AM");
}

// Checks the order in which the upload line is decided: a running upload first, then a failed or
// missing upload, where the network chooses between waiting and retry, and otherwise no line.
TEST(NoteRowStatus, UploadLineByUploadStateNetworkAndProgress) {
    // One tracker serves all the cases, so each round ends its own note's upload before the next
    // begins.
    UploadProgressTracker uploads;
    struct Case {
        const char *label;
        std::function<void(Note &)> adjust;
        bool online;
        std::optional<double> progress; // reported for the note when set
        NoteRowStatus::Kind kind;
        QString text;
        bool bar;
    };
    using Kind = NoteRowStatus::Kind;
    // A local recording without a server id stands for audio that has not been uploaded yet.
    const auto waiting = [](Note &n) { n.setLocalAudioPath(QStringLiteral("/a.m4a")); };
    // The same waiting note reads "Waiting to upload" offline and offers a retry online. A failed
    // mark asks for a retry even when the note has a server id, while a local recording with a
    // server id and no such mark counts as uploaded. Progress 0.5 gives "50%" with a bar; 1.0
    // switches to the finishing text without one.
    const Case cases[] = {
        {"uploading before the first report", [](Note &n) { n.setIsUploading(true); }, true, std::nullopt,
         Kind::uploading, QStringLiteral("Uploading…"), false},
        {"uploading half way", [](Note &n) { n.setIsUploading(true); }, true, 0.5, Kind::uploading,
         QStringLiteral("Uploading 50%"), true},
        {"uploading at the end", [](Note &n) { n.setIsUploading(true); }, true, 1.0, Kind::uploading,
         QStringLiteral("Finishing upload…"), false},
        {"uploading wins over a failed mark",
         [](Note &n) { n.setIsUploading(true); n.setIsUploadFailed(true); }, false, std::nullopt, Kind::uploading,
         QStringLiteral("Uploading…"), false},
        {"waiting while offline", waiting, false, std::nullopt, Kind::waiting, QStringLiteral("Waiting to upload"),
         false},
        {"retry once online", waiting, true, std::nullopt, Kind::retry, QStringLiteral("Upload failed — Retry"),
         false},
        {"failed upload", [](Note &n) { n.setIsUploadFailed(true); n.setServerNoteId(QStringLiteral("7")); }, true,
         std::nullopt, Kind::retry, QStringLiteral("Upload failed — Retry"), false},
        {"uploaded", [](Note &n) { n.setLocalAudioPath(QStringLiteral("/a.m4a")); n.setServerNoteId(QStringLiteral("7")); },
         true, std::nullopt, Kind::none, QString(), false},
        {"text note", [](Note &) {}, false, std::nullopt, Kind::none, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto note = makeNote(c.adjust);
        // Cases without a progress value leave the tracker untouched, which is the state before
        // the first report.
        if (c.progress) {
            uploads.begin(note->id());
            uploads.update(note->id(), *c.progress);
        }
        const NoteRowStatus status = NoteRowStatus::of(*note, c.online, uploads);
        EXPECT_EQ(status.kind, c.kind);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.showsBar(), c.bar);
        // Runs for the cases that never began an upload too; makeNote gives each note a new id, so
        // rounds cannot touch each other's progress.
        uploads.finish(note->id());
    }
}

} // namespace
